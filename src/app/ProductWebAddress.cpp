/*
 * Gives the web address set at build time, or the one a test put in its place, with outer spaces
 * and trailing slashes removed.
 */
#include "app/ProductWebAddress.h"

#ifndef TQ_PRODUCT_WEB_ADDRESS
 #define TQ_PRODUCT_WEB_ADDRESS ""
#endif

namespace tq
{

namespace
{
std::optional<juce::String>& testAddress()
{
    static std::optional<juce::String> address;
    return address;
}
} // namespace

juce::String productWebAddress()
{
    // A test address that holds an empty text still wins over the built one.
    const juce::String address = testAddress().value_or (juce::String (TQ_PRODUCT_WEB_ADDRESS)).trim();
    return address.trimCharactersAtEnd ("/");
}

juce::String productWebPage (const juce::String& path)
{
    const auto address = productWebAddress();
    return address.isEmpty() ? juce::String() : address + path;
}

void setProductWebAddressForTests (std::optional<juce::String> address)
{
    testAddress() = std::move (address);
}

} // namespace tq
