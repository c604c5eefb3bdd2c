#pragma once

// The product's web address replaced for one test.

#include "app/ProductWebAddress.h"

namespace tq::test
{

class ScopedWebAddress
{
public:
    explicit ScopedWebAddress (const juce::String& address) { setProductWebAddressForTests (address); }
    ~ScopedWebAddress() { setProductWebAddressForTests (std::nullopt); }
    ScopedWebAddress (const ScopedWebAddress&) = delete;
    ScopedWebAddress& operator= (const ScopedWebAddress&) = delete;
};

} // namespace tq::test
