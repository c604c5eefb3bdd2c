/*
 * Checks the registry that maps actions to keys and modifiers: its built-in table, how stored JSON
 * is read over the defaults, and how the writers turn the bindings back into JSON. Malformed or
 * unknown shortcut entries leave the defaults in place, while unknown modifier names become Ctrl.
 * Writing compares the bindings with the defaults and gives void when nothing differs. One test
 * takes both directions through a settings file with two separate registries, and the last tests
 * cover lookups by id, including ids without a record.
 */
#include "app/AppSettings.h"
#include "app/ToolRegistry.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace tq
{
namespace
{

// fromString also accepts bare values, which the "valueIsNumber" case needs for its text 5.
juce::var json (const char* text)
{
    return juce::JSON::fromString (text);
}

TEST (ToolRegistry, BuiltInTableAndNames)
{
    const ToolRegistry r;
    // Ids run from 0 to 22, but 20 has no record, which leaves 22.
    EXPECT_EQ (r.bindings.size(), 22u);
    EXPECT_EQ (r.defaultBindings.size(), 22u);
    EXPECT_EQ (r.bindings.count (openLFODialog), 0u);

    struct Row { int id; const char* name; int key; int alt; bool plain; const char* label; const char* category; };
    // Literal numbers pin each id to its name. A key or alt of 0 means none is set.
    const Row rows[] = {
        { 0, "toolPencil", 'v', 'm', false, "Pencil", "Tools" },
        { 2, "toolPerform", 0, 0, true, "Perform", "Tools" },
        { 3, "toolSelect", 'e', 'h', false, "Select", "Tools" },
        { 10, "strum", 'g', 0, true, "Strum", "Editing" },
        { 18, "toggleScanAB", '`', 0, true, "Scan Layer A/B", "View" },
        { 19, "toggleHelp", '/', '?', false, "Help", "View" },
        { 21, "holdErase", 'x', 0, true, "Hold to Erase", "Editing" },
        { 22, "equation", 'y', 0, true, "Equation", "Editing" },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        const auto& b = r.bindings.at (row.id);
        // These names are the property names in the stored JSON, so a renamed one would no longer
        // match what was saved.
        EXPECT_EQ (toolIdToString (row.id), row.name);
        EXPECT_EQ (b.key, row.key);
        EXPECT_EQ (b.altKey, row.alt);
        EXPECT_EQ (b.plainKeyOnly, row.plain);
        EXPECT_EQ (b.name, row.label);
        EXPECT_EQ (b.category, row.category);
    }
    EXPECT_EQ (toolIdToString (20), "openLFODialog");
    EXPECT_EQ (toolIdToString (23), "unknown");
    EXPECT_EQ (toolIdToString (-1), "unknown");

    EXPECT_EQ (r.modifierActions.at (highlightSelect).modifier, modifierCtrl);
    EXPECT_EQ (r.modifierActions.at (addPitchPoints).modifier, modifierAlt);
    EXPECT_EQ (r.modifierActions.at (addPitchPoints).help, "Click on note to place pitch point");
}

struct ShortcutCase
{
    // Becomes part of the test's name, so GoogleTest needs it unique and made of letters, digits
    // or underscores.
    const char* name;
    const char* stored;
    int key;
    int alt;
};

class LoadShortcuts : public ::testing::TestWithParam<ShortcutCase>
{
};

TEST_P (LoadShortcuts, PencilBinding)
{
    ToolRegistry r;
    r.loadShortcuts (json (GetParam().stored));
    EXPECT_EQ (r.bindings.at (toolPencil).key, GetParam().key);
    EXPECT_EQ (r.bindings.at (toolPencil).altKey, GetParam().alt);
    // Nothing else moves.
    EXPECT_EQ (r.bindings.at (toolSelect).key, 'e');
}

// Missing fields differ: without "alt" the default 'm' stays, without "key" the key is cleared to
// 0. Longer text counts by its first letter in lower case, so "Hello" gives 'h'. Entries or roots
// of the wrong shape, and unknown names, change nothing.
INSTANTIATE_TEST_SUITE_P (
    Cases, LoadShortcuts,
    ::testing::Values (
        ShortcutCase { "capitalWithoutAlt", R"({"toolPencil": {"key": "Q"}})", 'q', 'm' },
        ShortcutCase { "bothEmpty", R"({"toolPencil": {"key": "", "alt": ""}})", 0, 0 },
        ShortcutCase { "onlyAlt", R"({"toolPencil": {"alt": "n"}})", 0, 'n' },
        ShortcutCase { "longText", R"({"toolPencil": {"key": "Hello", "alt": "World"}})", 'h', 'w' },
        ShortcutCase { "entryNotObject", R"({"toolPencil": "q"})", 'v', 'm' },
        ShortcutCase { "unknownName", R"({"toolPen": {"key": "q"}})", 'v', 'm' },
        ShortcutCase { "valueIsArray", R"([{"toolPencil": {"key": "q"}}])", 'v', 'm' },
        ShortcutCase { "valueIsNumber", "5", 'v', 'm' }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (ToolRegistry, NumberValueIsIgnored)
{
    ToolRegistry r;
    r.loadShortcuts (juce::var (5));
    r.loadModifiers (juce::var ("shift"));
    EXPECT_EQ (r.bindings.at (toolPencil).key, 'v');
    EXPECT_EQ (r.modifierActions.at (highlightSelect).modifier, modifierCtrl);
}

struct ModifierCase
{
    const char* text;
    int expected;
};

class LoadModifiers : public ::testing::TestWithParam<ModifierCase>
{
};

TEST_P (LoadModifiers, NamesAreCaseSensitiveAndUnknownMeansCtrl)
{
    ToolRegistry r;
    auto object = new juce::DynamicObject();
    object->setProperty ("addPitchPoints", GetParam().text);
    // The var takes over the reference-counted object, so the raw pointer needs no delete.
    r.loadModifiers (juce::var (object));
    EXPECT_EQ (r.modifierActions.at (addPitchPoints).modifier, GetParam().expected);
    EXPECT_EQ (r.modifierActions.at (highlightSelect).modifier, modifierCtrl);
}

// addPitchPoints starts at Alt, so a result of Ctrl shows that an unknown name replaces the
// default and is not just skipped.
INSTANTIATE_TEST_SUITE_P (Cases, LoadModifiers,
                          ::testing::Values (ModifierCase { "shift", modifierShift }, ModifierCase { "Shift", modifierCtrl },
                                             ModifierCase { "alt", modifierAlt }, ModifierCase { "rawctrl", modifierRawCtrl },
                                             ModifierCase { "ctrl", modifierCtrl }, ModifierCase { "super", modifierCtrl },
                                             ModifierCase { "", modifierCtrl }));

TEST (ToolRegistry, WriterStoresOnlyDifferences)
{
    ToolRegistry r;
    EXPECT_TRUE (r.writeShortcuts().isVoid());
    EXPECT_TRUE (r.writeModifiers().isVoid());

    // Clearing both pencil keys is a difference and is stored; giving Cut the 'c' it already has
    // is not.
    r.loadShortcuts (json (R"({"toolPencil": {"key": "", "alt": ""}, "toolCut": {"key": "c"}})"));
    EXPECT_FALSE (r.isDefaultBinding (toolPencil));
    EXPECT_TRUE (r.isDefaultBinding (toolCut));
    EXPECT_TRUE (r.isDefaultBinding (openLFODialog));
    EXPECT_EQ (juce::JSON::toString (r.writeShortcuts(), true), R"({"toolPencil": {"key": "", "alt": ""}})");

    // Changed back to its default, the binding disappears from the stored form.
    r.bindings.at (toolPencil).key = 'v';
    r.bindings.at (toolPencil).altKey = 'm';
    EXPECT_TRUE (r.writeShortcuts().isVoid());

    // "ctrl" is Highlight Select's default and drops out, while raw Ctrl is written under its own
    // name even though it displays as Ctrl.
    r.loadModifiers (json (R"({"highlightSelect": "ctrl", "addPitchPoints": "rawctrl"})"));
    EXPECT_EQ (juce::JSON::toString (r.writeModifiers(), true), R"({"addPitchPoints": "rawctrl"})");
}

TEST (ToolRegistry, BindingsTravelThroughTheSettingsFile)
{
    test::TempFolder folder;
    const auto file = folder.child ("settings.json");
    {
        // The scope ends this registry and its settings before the file is read, so the second
        // pair can get the changes only from disk.
        ToolRegistry r;
        AppSettings s (file, r);
        s.openForFirstUse();
        r.bindings.at (toolBrush).key = 'n';
        r.modifierActions.at (highlightSelect).modifier = modifierShift;
        s.saveSettings();
    }
    const auto stored = juce::JSON::parse (file);
    // Brush has no alt key, yet "alt" is written, because a changed binding is stored as a whole.
    EXPECT_EQ (juce::JSON::toString (stored["shortcuts"], true), R"({"toolBrush": {"key": "n", "alt": ""}})");
    EXPECT_EQ (stored["modifiers"]["highlightSelect"].toString(), "shift");

    ToolRegistry fresh;
    AppSettings s (file, fresh);
    s.openForFirstUse();
    EXPECT_EQ (fresh.bindings.at (toolBrush).key, 'n');
    // Loading leaves defaultBindings alone; the writer needs them to tell what was changed.
    EXPECT_EQ (fresh.defaultBindings.at (toolBrush).key, 'b');
    EXPECT_EQ (fresh.modifierActions.at (highlightSelect).modifier, modifierShift);
}

} // namespace
} // namespace tq

namespace tq
{
namespace
{

TEST (ToolRegistryLookups, BindingsKeyTextsAndEmptyRecords)
{
    ToolRegistry r;
    EXPECT_EQ (r.getBinding (toolSelect).name, "Select");
    EXPECT_EQ (r.getKeyText (toolSelect), "E");
    EXPECT_EQ (r.getKeyText (toggleHelp), "/");
    EXPECT_EQ (r.getKeyText (toggleScanAB), "`");
    EXPECT_TRUE (r.hasKey (toolCut));
    EXPECT_FALSE (r.hasKey (toolPerform));
    EXPECT_TRUE (r.getKeyText (toolPerform).isEmpty());

    // Ids without a record give an empty record.
    for (const int id : { static_cast<int> (openLFODialog), 99, -1 })
    {
        const auto& b = r.getBinding (id);
        // 0 is also Pencil's id, so actionId cannot tell an empty record from a real one; the
        // empty name does.
        EXPECT_EQ (b.actionId, 0);
        EXPECT_EQ (b.key, 0);
        EXPECT_TRUE (b.name.isEmpty());
        EXPECT_FALSE (r.hasKey (id));
        EXPECT_TRUE (r.getKeyText (id).isEmpty());
    }

    r.clearBinding (zoomToFit);
    EXPECT_FALSE (r.hasKey (zoomToFit));
    EXPECT_TRUE (r.getKeyText (zoomToFit).isEmpty());
}

TEST (ToolRegistryLookups, ModifierBindingsAndTheirNames)
{
    ToolRegistry r;
    EXPECT_EQ (r.getModifierBinding (highlightSelect).name, "Highlight Select");
    EXPECT_EQ (formatModifierName (r.getModifierBinding (highlightSelect)), "Ctrl");
    EXPECT_EQ (formatModifierName (r.getModifierBinding (addPitchPoints)), "Alt");
    EXPECT_TRUE (r.getModifierBinding (7).name.isEmpty());

    // Raw Ctrl and Ctrl share the text "Ctrl" though they are different kinds, so the text cannot
    // identify the kind. Values outside the known kinds, above or below, give "?".
    const struct { int kind; const char* text; } kinds[] = {
        { modifierCtrl, "Ctrl" }, { modifierAlt, "Alt" }, { modifierShift, "Shift" }, { modifierRawCtrl, "Ctrl" }, { 9, "?" }, { -1, "?" }
    };
    for (const auto& k : kinds)
    {
        ModifierAction binding;
        binding.modifier = k.kind;
        EXPECT_EQ (formatModifierName (binding), k.text) << k.kind;
    }
}

} // namespace
} // namespace tq
