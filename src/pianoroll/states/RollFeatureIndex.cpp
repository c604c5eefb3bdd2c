/*
 * Keeps a map from roll address and feature kind to an unowned object pointer, where a later
 * registration replaces an earlier one and an unknown pair finds null.
 */
#include "pianoroll/states/RollFeatureIndex.h"

#include <map>
#include <utility>

namespace tq
{

namespace
{
using Key = std::pair<const PianoRollEditor*, RollFeatureKind>;

std::map<Key, void*>& features()
{
    static std::map<Key, void*> all;
    return all;
}
}  // namespace

void rememberRollFeature (const PianoRollEditor& roll, RollFeatureKind kind, void* feature)
{
    features()[{ &roll, kind }] = feature;
}

void forgetRollFeature (const PianoRollEditor& roll, RollFeatureKind kind, const void* feature)
{
    // An object that was already replaced must not remove its successor's entry.
    if (const auto it = features().find ({ &roll, kind }); it != features().end() && it->second == feature)
        features().erase (it);
}

void* findRollFeature (const PianoRollEditor& roll, RollFeatureKind kind)
{
    const auto it = features().find ({ &roll, kind });
    return it != features().end() ? it->second : nullptr;
}

} // namespace tq
