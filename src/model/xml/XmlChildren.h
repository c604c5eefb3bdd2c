#pragma once

// Appends child elements in order without walking the parent's child list for each one
// (the framework's append walks to the end, which turns long lists quadratic).

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

namespace tq::xmlvalues
{

class ChildAppender
{
public:
    explicit ChildAppender(juce::XmlElement& parentToFill) : parent(parentToFill) {}
    ChildAppender(const ChildAppender&) = delete;
    ChildAppender& operator=(const ChildAppender&) = delete;

    // Hands the collected children to the parent, after any children it already had.
    ~ChildAppender()
    {
        if (pending.empty())
            return;
        if (parent.getFirstChildElement() == nullptr)
        {
            for (auto it = pending.rbegin(); it != pending.rend(); ++it)
                parent.prependChildElement(*it);
        }
        else
        {
            for (auto* c : pending)
                parent.addChildElement(c);
        }
    }

    // A new child element with the tag; owned by the parent once this appender ends.
    juce::XmlElement& add(const juce::Identifier& tag)
    {
        auto child = std::make_unique<juce::XmlElement>(tag);
        pending.push_back(child.get());
        return *child.release();
    }

    void add(std::unique_ptr<juce::XmlElement> child)
    {
        pending.push_back(child.get());
        child.release();
    }

private:
    juce::XmlElement& parent;
    std::vector<juce::XmlElement*> pending;
};

}  // namespace tq::xmlvalues
