// The bundle's entry point: the framework's factory (its entry point renamed by the build) with
// each component it makes handed out behind a BlockSlicingComponent.

#include "BlockSlicingComponent.h"

#include <pluginterfaces/base/ipluginbase.h>

#include <atomic>
#include <cstring>

// The pointer comes with one reference, which the wrapper below keeps without adding another and
// gives back in its destructor.
extern "C" Steinberg::IPluginFactory* PLUGIN_API tqFrameworkPluginFactory();

namespace
{

using namespace Steinberg;

// Passes the class listing through unchanged and steps in only at createInstance. inner2 and
// inner3 stay null when the framework's factory lacks the newer interface, and the calls that need
// them then answer kNotImplemented.
class SlicingPluginFactory final : public IPluginFactory3
{
public:
    explicit SlicingPluginFactory (IPluginFactory* framework) : inner (framework)
    {
        void* object = nullptr;
        // A successful query adds a reference, so inner2 and inner3 each own one besides inner's,
        // matched by the three releases in the destructor.
        if (inner->queryInterface (IPluginFactory2::iid, &object) == kResultOk)
            inner2 = static_cast<IPluginFactory2*> (object);
        object = nullptr;
        if (inner->queryInterface (IPluginFactory3::iid, &object) == kResultOk)
            inner3 = static_cast<IPluginFactory3*> (object);
    }

    tresult PLUGIN_API queryInterface (const TUID iid, void** obj) override
    {
        // The newer ids are accepted only when the framework's factory has them, so a host is not
        // promised calls that could only fail.
        if (FUnknownPrivate::iidEqual (iid, FUnknown::iid) || FUnknownPrivate::iidEqual (iid, IPluginFactory::iid)
            || (inner2 != nullptr && FUnknownPrivate::iidEqual (iid, IPluginFactory2::iid))
            || (inner3 != nullptr && FUnknownPrivate::iidEqual (iid, IPluginFactory3::iid)))
        {
            addRef();
            *obj = static_cast<IPluginFactory3*> (this);
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }

    uint32 PLUGIN_API addRef() override { return ++references; }
    uint32 PLUGIN_API release() override;

    tresult PLUGIN_API getFactoryInfo (PFactoryInfo* info) override { return inner->getFactoryInfo (info); }
    int32 PLUGIN_API countClasses() override { return inner->countClasses(); }
    tresult PLUGIN_API getClassInfo (int32 index, PClassInfo* info) override { return inner->getClassInfo (index, info); }
    tresult PLUGIN_API getClassInfo2 (int32 index, PClassInfo2* info) override
    {
        return inner2 != nullptr ? inner2->getClassInfo2 (index, info) : kNotImplemented;
    }
    tresult PLUGIN_API getClassInfoUnicode (int32 index, PClassInfoW* info) override
    {
        return inner3 != nullptr ? inner3->getClassInfoUnicode (index, info) : kNotImplemented;
    }
    tresult PLUGIN_API setHostContext (FUnknown* context) override
    {
        return inner3 != nullptr ? inner3->setHostContext (context) : kNotImplemented;
    }

    tresult PLUGIN_API createInstance (FIDString cid, FIDString iid, void** obj) override;

private:
    ~SlicingPluginFactory()
    {
        if (inner3 != nullptr)
            inner3->release();
        if (inner2 != nullptr)
            inner2->release();
        inner->release();
    }

    std::atomic<uint32> references { 1 };
    IPluginFactory* inner;
    IPluginFactory2* inner2 = nullptr;
    IPluginFactory3* inner3 = nullptr;
};

SlicingPluginFactory* theFactory = nullptr;

uint32 SlicingPluginFactory::release()
{
    const auto left = --references;
    if (left == 0)
    {
        // theFactory holds no reference of its own. It is cleared before the delete so that the
        // next GetPluginFactory call builds a new wrapper instead of returning a dead pointer.
        if (theFactory == this)
            theFactory = nullptr;
        delete this;
    }
    return left;
}

tresult SlicingPluginFactory::createInstance (FIDString cid, FIDString iid, void** obj)
{
    if (obj == nullptr)
        return kInvalidArgument;
    const auto made = inner->createInstance (cid, iid, obj);
    if (made != kResultOk || *obj == nullptr)
        return made;

    // The object answers for the interface asked; its FUnknown face tells what it is.
    auto* asked = static_cast<FUnknown*> (*obj);
    void* component = nullptr;
    void* processor = nullptr;
    asked->queryInterface (Vst::IComponent::iid, &component);
    asked->queryInterface (Vst::IAudioProcessor::iid, &processor);
    // An object without both faces, such as a separate edit controller, goes out as the framework
    // made it. Only the references these queries added are dropped; the one in obj stays with the
    // caller.
    if (component == nullptr || processor == nullptr)
    {
        if (component != nullptr)
            static_cast<Vst::IComponent*> (component)->release();
        if (processor != nullptr)
            static_cast<Vst::IAudioProcessor*> (processor)->release();
        return kResultOk;
    }

    // The front takes its own reference on both faces, so the two from the queries and the one
    // from createInstance can be released here without ending the component.
    auto* front = new tq::vst3::BlockSlicingComponent (static_cast<Vst::IComponent*> (component),
                                                       static_cast<Vst::IAudioProcessor*> (processor));
    static_cast<Vst::IComponent*> (component)->release();
    static_cast<Vst::IAudioProcessor*> (processor)->release();
    asked->release();
    *obj = nullptr;
    // iid is typed as text but holds raw id bytes that may include zeros, so it is copied by size.
    TUID wanted;
    std::memcpy (wanted, iid, sizeof (TUID));
    const auto answer = front->queryInterface (wanted, obj);
    // Drops the construction reference; the caller's is the one queryInterface added.
    front->release();
    return answer;
}

} // namespace

extern "C" SMTG_EXPORT_SYMBOL IPluginFactory* PLUGIN_API GetPluginFactory()
{
    // A new wrapper's count of one already belongs to the caller, so only later calls add to it:
    // after two calls the count is 2, and two releases destroy it. If the framework gives null,
    // theFactory stays null and the next call tries again.
    if (theFactory == nullptr)
    {
        if (auto* framework = tqFrameworkPluginFactory())
            theFactory = new SlicingPluginFactory (framework);
        return theFactory;
    }
    theFactory->addRef();
    return theFactory;
}
