// Runs the test instrument's .clap through our CLAP test host: entry and factory, ports,
// parameters, notes in, audio and events out, state, and what the module exports.

#include "ClapTestHost.h"

#include <clap/ext/latency.h>

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <map>

namespace
{

using tq::test::ClapEventCopy;
using tq::test::ClapModule;
using tq::test::ClapTestHost;

const char* const pluginPath = TQ_CLAP_TQ_TEST_CLAP_SYNTH_BUNDLE;
const char* const pluginId = "com.tonquill.test-clap-synth";

// Loads the plug-in module once for a whole suite, and lets each test create its own hosts and
// plug-in instances on it. The static helpers look up a parameter's id, read its value and pick
// events of one type out of a block.
class ClapPluginTest : public ::testing::Test
{
protected:
    // GoogleTest calls this pair once per suite. The parameterised fixture below inherits it and
    // is a suite of its own, so the module is loaded again for that one, after the teardown has
    // set the pointer back to null.
    static void SetUpTestSuite() { module = new ClapModule (pluginPath); }
    static void TearDownTestSuite()
    {
        delete module;
        module = nullptr;
    }

    // A fatal failure in SetUp skips the test body, so the bodies can use the module without
    // asking whether it loaded.
    void SetUp() override { ASSERT_TRUE (module->isLoaded()) << pluginPath << ": " << module->error; }

    // Events and value calls take a parameter's id, not its index, so the list is walked by index
    // until the name matches. An unknown name gives CLAP_INVALID_ID.
    static clap_id paramId (const ClapTestHost& host, const char* name)
    {
        const auto* params = host.extension<clap_plugin_params_t> (CLAP_EXT_PARAMS);
        for (uint32_t i = 0; i < params->count (host.plugin()); ++i)
        {
            clap_param_info_t info {};
            params->get_info (host.plugin(), i, &info);
            if (std::string (info.name) == name)
                return info.id;
        }
        return CLAP_INVALID_ID;
    }

    static double paramValue (const ClapTestHost& host, clap_id id)
    {
        const auto* params = host.extension<clap_plugin_params_t> (CLAP_EXT_PARAMS);
        // The values read here lie between 0 and 1, so a call that fails leaves a -1 that cannot
        // pass for one. The check is an EXPECT because ASSERT needs a function that returns void.
        double v = -1.0;
        EXPECT_TRUE (params->get_value (host.plugin(), id, &v));
        return v;
    }

    // The order of the events is kept, so a test can index the result in the order in which the
    // plug-in sent them.
    static std::vector<ClapEventCopy> ofType (const std::vector<ClapEventCopy>& events, uint16_t type)
    {
        std::vector<ClapEventCopy> out;
        for (const auto& e : events)
            if (e.header().type == type)
                out.push_back (e);
        return out;
    }

    static inline ClapModule* module = nullptr;
};

TEST_F (ClapPluginTest, FactoryListsOneInstrumentAndRefusesOtherIds)
{
    const auto* factory = module->getFactory();
    ASSERT_EQ (factory->get_plugin_count (factory), 1u);
    const auto* d = factory->get_plugin_descriptor (factory, 0);
    ASSERT_NE (d, nullptr);
    EXPECT_TRUE (clap_version_is_compatible (d->clap_version));
    EXPECT_STREQ (d->id, pluginId);
    EXPECT_STREQ (d->name, "Tonquill Test CLAP Synth");
    EXPECT_STREQ (d->vendor, "Tonquill");
    std::vector<std::string> features;
    // The features are a C array that ends with a null pointer and carries no count.
    for (auto** f = d->features; *f != nullptr; ++f)
        features.emplace_back (*f);
    EXPECT_EQ (features, (std::vector<std::string> { "instrument", "synthesizer", "stereo" }));
    EXPECT_EQ (factory->get_plugin_descriptor (factory, 1), nullptr);
    EXPECT_EQ (module->getEntry()->get_factory ("clap.no-such-factory"), nullptr);

    // The third argument is the plug-in id to create. The factory must refuse one that it does not
    // list, which leaves the host without a plug-in.
    ClapTestHost other (*module, "Tonquill Test Host", "com.tonquill.other");
    EXPECT_EQ (other.plugin(), nullptr);
}

TEST_F (ClapPluginTest, ModuleExportsOnlyItsEntry)
{
    EXPECT_NE (module->symbol ("clap_entry"), nullptr);
    // A host needs clap_entry alone. Other exported symbols could be bound to those of another
    // module in the same process. createPluginFilter is looked up under its plain C name and its
    // mangled C++ name, because either linkage would expose it.
    EXPECT_EQ (module->symbol ("createPluginFilter"), nullptr);
    EXPECT_EQ (module->symbol ("_Z18createPluginFilterv"), nullptr);
    EXPECT_EQ (module->symbol ("_ZN2tq15markClapWrapperEPKc"), nullptr);
    EXPECT_EQ (module->symbol ("_ZN4juce6String11toLowerCaseEv"), nullptr);
}

TEST_F (ClapPluginTest, AudioPortsFollowTheBuses)
{
    ClapTestHost host (*module, "Tonquill Test Host");
    ASSERT_NE (host.plugin(), nullptr);
    const auto* ports = host.extension<clap_plugin_audio_ports_t> (CLAP_EXT_AUDIO_PORTS);
    ASSERT_NE (ports, nullptr);
    // The last argument of count says whether inputs are meant, so this line counts outputs and
    // the next one inputs.
    ASSERT_EQ (ports->count (host.plugin(), false), 1u);
    ASSERT_EQ (ports->count (host.plugin(), true), 1u);

    clap_audio_port_info_t out {}, in {};
    ASSERT_TRUE (ports->get (host.plugin(), 0, false, &out));
    EXPECT_STREQ (out.name, "Output");
    EXPECT_EQ (out.channel_count, 2u);
    EXPECT_STREQ (out.port_type, CLAP_PORT_STEREO);
    EXPECT_NE (out.flags & CLAP_AUDIO_PORT_IS_MAIN, 0u);

    // The side-chain is disabled by default in the processor; a CLAP port is always there.
    ASSERT_TRUE (ports->get (host.plugin(), 0, true, &in));
    EXPECT_STREQ (in.name, "Voice Sidechain");
    EXPECT_EQ (in.channel_count, 2u);
    // CLAP keeps index 0 for the main port of a side, and the side-chain is the only input there
    // is.
    EXPECT_NE (in.flags & CLAP_AUDIO_PORT_IS_MAIN, 0u);
    EXPECT_FALSE (ports->get (host.plugin(), 1, true, &in));
    EXPECT_EQ (host.extension<clap_plugin_latency_t> (CLAP_EXT_LATENCY)->get (host.plugin()), 0u);
}

// One host name with the output dialects expected for it. The input dialects are missing here
// because they are the same for every host.
struct DialectCase
{
    const char* hostName;
    uint32_t outputSupported;
    uint32_t outputPreferred;
};

// Adds the host cases to the shared module fixture. It is a class of its own because GoogleTest
// does not let TEST_F and TEST_P share a suite.
class ClapNotePortTest : public ClapPluginTest, public ::testing::WithParamInterface<DialectCase>
{
};

TEST_P (ClapNotePortTest, DialectsDependOnTheHost)
{
    const auto c = GetParam();
    ClapTestHost host (*module, c.hostName);
    ASSERT_NE (host.plugin(), nullptr);
    const auto* notes = host.extension<clap_plugin_note_ports_t> (CLAP_EXT_NOTE_PORTS);
    ASSERT_NE (notes, nullptr);
    ASSERT_EQ (notes->count (host.plugin(), true), 1u);
    ASSERT_EQ (notes->count (host.plugin(), false), 1u);

    clap_note_port_info_t in {}, out {};
    ASSERT_TRUE (notes->get (host.plugin(), 0, true, &in));
    // The dialects are bits of a mask, so the supported set is compared as a whole: one dialect
    // too many fails as well as one too few.
    EXPECT_EQ (in.supported_dialects, uint32_t (CLAP_NOTE_DIALECT_MIDI | CLAP_NOTE_DIALECT_MIDI_MPE));
    EXPECT_EQ (in.preferred_dialect, uint32_t (CLAP_NOTE_DIALECT_MIDI));
    ASSERT_TRUE (notes->get (host.plugin(), 0, false, &out));
    EXPECT_EQ (out.supported_dialects, c.outputSupported);
    EXPECT_EQ (out.preferred_dialect, c.outputPreferred);
    EXPECT_FALSE (notes->get (host.plugin(), 1, false, &out));
}

// The last two cases bound the name match: "Bitwig Studio" gets CLAP notes as the preferred
// output, while "Bitwig" alone is treated like any other host.
INSTANTIATE_TEST_SUITE_P (
    Hosts, ClapNotePortTest,
    ::testing::Values (
        DialectCase { "Tonquill Test Host", CLAP_NOTE_DIALECT_MIDI | CLAP_NOTE_DIALECT_MIDI_MPE, CLAP_NOTE_DIALECT_MIDI },
        DialectCase { "Bitwig Studio", CLAP_NOTE_DIALECT_CLAP | CLAP_NOTE_DIALECT_MIDI | CLAP_NOTE_DIALECT_MIDI_MPE,
                      CLAP_NOTE_DIALECT_CLAP },
        DialectCase { "Bitwig", CLAP_NOTE_DIALECT_MIDI | CLAP_NOTE_DIALECT_MIDI_MPE, CLAP_NOTE_DIALECT_MIDI }));

TEST_F (ClapPluginTest, ParametersShowTheProcessorsParameters)
{
    ClapTestHost host (*module, "Tonquill Test Host");
    const auto* params = host.extension<clap_plugin_params_t> (CLAP_EXT_PARAMS);
    ASSERT_NE (params, nullptr);
    ASSERT_EQ (params->count (host.plugin()), 2u);

    clap_param_info_t info {};
    ASSERT_TRUE (params->get_info (host.plugin(), 1, &info));
    EXPECT_STREQ (info.name, "State");
    EXPECT_EQ (info.min_value, 0.0);
    EXPECT_EQ (info.max_value, 1.0);
    EXPECT_EQ (info.default_value, 0.0);
    EXPECT_NE (info.flags & CLAP_PARAM_IS_AUTOMATABLE, 0u);
    EXPECT_FALSE (params->get_info (host.plugin(), 2, &info));

    const clap_id level = paramId (host, "Level");
    const clap_id state = paramId (host, "State");
    ASSERT_NE (level, CLAP_INVALID_ID);
    ASSERT_NE (level, state);
    // This is the level a new instance starts with, and the audio expected in the notes test
    // builds on it.
    EXPECT_NEAR (paramValue (host, level), 0.5, 1e-6);

    char text[64] {};
    // The parameter runs from 0 to 1 in steps of an eighth, with 0 shown as "Off": 0.375 x 8 = 3,
    // and in the other direction 5 / 8 = 0.625. Reading a text ignores the spaces around it and
    // the case of its letters.
    ASSERT_TRUE (params->value_to_text (host.plugin(), state, 0.0, text, sizeof (text)));
    EXPECT_STREQ (text, "Off");
    ASSERT_TRUE (params->value_to_text (host.plugin(), state, 0.375, text, sizeof (text)));
    EXPECT_STREQ (text, "3");
    double v = -1.0;
    ASSERT_TRUE (params->text_to_value (host.plugin(), state, " 5 ", &v));
    EXPECT_DOUBLE_EQ (v, 0.625);
    ASSERT_TRUE (params->text_to_value (host.plugin(), state, "OFF", &v));
    EXPECT_DOUBLE_EQ (v, 0.0);
    // An id that belongs to no parameter has to be refused by both calls, not answered with some
    // value.
    EXPECT_FALSE (params->get_value (host.plugin(), 12345u, &v));
    EXPECT_FALSE (params->value_to_text (host.plugin(), 12345u, 0.0, text, sizeof (text)));

    // Values from the host arrive through flush (not processing) and through the block.
    const std::vector<ClapEventCopy> in { tq::test::paramEvent (0, level, 0.25) };
    // CLAP's event list is a struct of C function pointers with one context pointer. The lambdas
    // can capture nothing, so they reach the events through this struct. It and the vector must
    // outlive the flush.
    struct List
    {
        const std::vector<ClapEventCopy>* e;
    } list { &in };
    clap_input_events_t events { &list, [] (const clap_input_events_t* l) { return uint32_t (static_cast<const List*> (l->ctx)->e->size()); },
                                 [] (const clap_input_events_t* l, uint32_t i) { return &(*static_cast<const List*> (l->ctx)->e)[i].header(); } };
    // The plug-in is not active yet, and there is no output list: flush has to cope with a null
    // one.
    params->flush (host.plugin(), &events, nullptr);
    EXPECT_NEAR (paramValue (host, level), 0.25, 1e-6);

    ASSERT_TRUE (host.activate (48000.0, 256));
    // The second event names an unknown parameter. It must be ignored without disturbing the one
    // before it.
    host.process (64, { tq::test::paramEvent (0, state, 0.75), tq::test::paramEvent (0, 0xdeadbeefu, 1.0) });
    EXPECT_NEAR (paramValue (host, state), 0.75, 1e-6);
}

TEST_F (ClapPluginTest, NotesInGiveAudioAndMidiOut)
{
    ClapTestHost host (*module, "Tonquill Test Host");
    ASSERT_TRUE (host.activate (48000.0, 512));

    // One note arrives as a CLAP event and one as raw MIDI, where 0x92 is a note-on on channel 2,
    // counted from 0. Both have to reach the instrument. The last argument is the level of the
    // side-chain input.
    auto block = host.process (256, { tq::test::noteEvent (CLAP_EVENT_NOTE_ON, 3, 2, 60, 1.0),
                                      tq::test::midiEvent (10, 0x92, 64, 100) },
                               nullptr, 0.125f);
    EXPECT_EQ (block.status, CLAP_PROCESS_CONTINUE);
    ASSERT_EQ (block.outputs.size(), 1u);
    ASSERT_EQ (block.outputs[0].size(), 2u);
    // Two held notes at level 0.5: 2 x 0.05, on top of the side-chain input.
    for (const auto& ch : block.outputs[0])
    {
        ASSERT_EQ (ch.size(), 256u);
        // The first sample already has the full level, although the notes start at samples 3 and
        // 10: the instrument renders the whole block with the notes it holds after the block's
        // events.
        EXPECT_NEAR (ch.front(), 0.125f + 0.1f, 1e-6);
        EXPECT_NEAR (ch.back(), 0.125f + 0.1f, 1e-6);
    }

    const auto midi = ofType (block.events, CLAP_EVENT_MIDI);
    ASSERT_EQ (midi.size(), 2u);
    EXPECT_EQ (midi[0].header().time, 3u);
    // The CLAP note leaves as MIDI: note-on 0x90 plus channel 2, with velocity 1.0 scaled to 127.
    EXPECT_EQ (midi[0].as<clap_event_midi_t>().data[0], 0x92);
    EXPECT_EQ (midi[0].as<clap_event_midi_t>().data[1], 60);
    EXPECT_EQ (midi[0].as<clap_event_midi_t>().data[2], 127);
    EXPECT_EQ (midi[1].header().time, 10u);
    EXPECT_EQ (midi[1].as<clap_event_midi_t>().data[1], 64);
    // This host was not offered CLAP notes as an output dialect, so none may appear.
    EXPECT_TRUE (ofType (block.events, CLAP_EVENT_NOTE_ON).empty());

    block = host.process (128, { tq::test::noteEvent (CLAP_EVENT_NOTE_OFF, 0, 2, 60, 0.5), tq::test::noteEvent (CLAP_EVENT_NOTE_OFF, 9999, 2, 64, 0.0) });
    const auto off = ofType (block.events, CLAP_EVENT_MIDI);
    ASSERT_EQ (off.size(), 2u);
    EXPECT_EQ (off[0].as<clap_event_midi_t>().data[0], 0x82);
    // The release velocity 0.5 becomes 0.5 x 127 = 63.5, rounded up to 64.
    EXPECT_EQ (off[0].as<clap_event_midi_t>().data[2], 64);
    EXPECT_EQ (off[1].header().time, 127u); // late event kept inside the block
    EXPECT_EQ (off[1].as<clap_event_midi_t>().data[1], 64);
    // Both notes are released and this block was given no side-chain level, so the output is
    // silent from its first sample.
    EXPECT_NEAR (block.outputs[0][0][0], 0.0f, 1e-6);
}

TEST_F (ClapPluginTest, BitwigHostGetsClapNotesWithExpressions)
{
    ClapTestHost host (*module, "Bitwig Studio");
    ASSERT_TRUE (host.activate (44100.0, 256));

    auto block = host.process (128, { tq::test::noteEvent (CLAP_EVENT_NOTE_ON, 5, 1, 62, 0.5) });
    // Switching to CLAP notes first silences every MIDI channel once.
    const auto midi = ofType (block.events, CLAP_EVENT_MIDI);
    ASSERT_EQ (midi.size(), 16u);
    // Controller 123 is "all notes off". It has to come once on each of the 16 channels, in
    // channel order.
    for (int c = 0; c < 16; ++c)
    {
        EXPECT_EQ (midi[size_t (c)].as<clap_event_midi_t>().data[0], 0xB0 + c);
        EXPECT_EQ (midi[size_t (c)].as<clap_event_midi_t>().data[1], 123);
    }
    const auto on = ofType (block.events, CLAP_EVENT_NOTE_ON);
    ASSERT_EQ (on.size(), 1u);
    const auto& note = on[0].as<clap_event_note_t>();
    // The size is that of a whole clap_event_note: a 16-byte header, 10 bytes of id, port, channel
    // and key, 6 bytes of padding and an 8-byte velocity.
    EXPECT_EQ (on[0].header().size, 40u);
    EXPECT_EQ (on[0].header().time, 5u);
    EXPECT_EQ (note.channel, 1);
    EXPECT_EQ (note.key, 62);
    // The velocity has passed through MIDI's 7 bits: 0.5 becomes 64, which comes back as 64 / 127,
    // about 0.504.
    EXPECT_NEAR (note.velocity, 64.0 / 127.0, 1e-9);
    const auto expr = ofType (block.events, CLAP_EVENT_NOTE_EXPRESSION);
    ASSERT_EQ (expr.size(), 1u);
    EXPECT_EQ (expr[0].as<clap_event_note_expression_t>().expression_id, CLAP_NOTE_EXPRESSION_TUNING);
    // An expression finds its note by the id, so it has to carry the one the note-on was given.
    EXPECT_EQ (expr[0].as<clap_event_note_expression_t>().note_id, note.note_id);

    // 0xD1 is channel pressure on channel 1, where the note is held. It comes at sample 0, before
    // the note-off at 7, so the note is still open and takes the pressure as an expression: 127 /
    // 127 = 1.0.
    block = host.process (128, { tq::test::midiEvent (0, 0xD1, 127, 0), tq::test::noteEvent (CLAP_EVENT_NOTE_OFF, 7, 1, 62, 0.0) });
    EXPECT_TRUE (ofType (block.events, CLAP_EVENT_MIDI).empty());
    const auto pressure = ofType (block.events, CLAP_EVENT_NOTE_EXPRESSION);
    ASSERT_EQ (pressure.size(), 1u);
    EXPECT_EQ (pressure[0].as<clap_event_note_expression_t>().expression_id, CLAP_NOTE_EXPRESSION_PRESSURE);
    EXPECT_DOUBLE_EQ (pressure[0].as<clap_event_note_expression_t>().value, 1.0);
    const auto off = ofType (block.events, CLAP_EVENT_NOTE_OFF);
    ASSERT_EQ (off.size(), 1u);
    // The note-off has to repeat the id of the note-on, or the host could not tell which note has
    // ended.
    EXPECT_EQ (off[0].as<clap_event_note_t>().note_id, note.note_id);
    EXPECT_EQ (off[0].header().time, 7u);
}

TEST_F (ClapPluginTest, DeactivatingEndsOpenClapNotesAtTheNextBlock)
{
    ClapTestHost host (*module, "Bitwig Studio");
    ASSERT_TRUE (host.activate (44100.0, 256));
    host.process (64, { tq::test::noteEvent (CLAP_EVENT_NOTE_ON, 0, 0, 40, 1.0), tq::test::noteEvent (CLAP_EVENT_NOTE_ON, 0, 3, 41, 1.0) });
    // Both notes are still held here, and no block runs in which their ends could be sent. They
    // have to be kept until processing starts again, or the host would be left with hanging notes.
    host.deactivate();
    ASSERT_TRUE (host.activate (44100.0, 256));
    const auto block = host.process (64);
    const auto off = ofType (block.events, CLAP_EVENT_NOTE_OFF);
    ASSERT_EQ (off.size(), 2u);
    // The ends come in the order in which the notes began.
    EXPECT_EQ (off[0].as<clap_event_note_t>().key, 40);
    EXPECT_EQ (off[1].as<clap_event_note_t>().key, 41);
    // One more block shows that the ends are sent once and not repeated.
    EXPECT_TRUE (host.process (64).events.empty());
}

TEST_F (ClapPluginTest, StateRoundTripsThroughTheStreams)
{
    std::vector<uint8_t> saved;
    {
        // The inner scope destroys the first instance before the second one loads, so the values
        // can only travel in the saved bytes.
        ClapTestHost host (*module, "Tonquill Test Host");
        ASSERT_TRUE (host.activate (48000.0, 128));
        host.process (32, { tq::test::paramEvent (0, paramId (host, "Level"), 0.75), tq::test::paramEvent (0, paramId (host, "State"), 0.25) });
        saved = host.saveState();
        ASSERT_FALSE (saved.empty());
    }

    // The processor's own bytes, which say which wrapper runs it.
    const auto xml = juce::AudioProcessor::getXmlFromBinary (saved.data(), int (saved.size()));
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("wrapper"), "clap");
    // The flag follows the host's name, and this host is not Bitwig.
    EXPECT_FALSE (xml->getBoolAttribute ("bitwig"));

    ClapTestHost other (*module, "Tonquill Test Host");
    ASSERT_TRUE (other.loadState (saved));
    EXPECT_NEAR (paramValue (other, paramId (other, "Level")), 0.75, 1e-6);
    EXPECT_NEAR (paramValue (other, paramId (other, "State")), 0.25, 1e-6);
    // Saving again has to give the same bytes, so a project that is loaded and saved does not
    // drift.
    EXPECT_EQ (other.saveState(), saved);
}

TEST_F (ClapPluginTest, DamagedStateIsIgnored)
{
    ClapTestHost host (*module, "Tonquill Test Host");
    const auto before = host.saveState();
    std::vector<uint8_t> junk (1000);
    // The pattern is the same on every run, so a failure can be repeated. The cast keeps the low 8
    // bits: for i = 7, 7 x 37 + 11 = 270 becomes 14.
    for (size_t i = 0; i < junk.size(); ++i)
        junk[i] = uint8_t (i * 37 + 11);
    // What loadState returns is not looked at. The test is whether the state saved afterwards
    // still equals the one from before.
    host.loadState (junk);
    host.loadState ({});
    EXPECT_EQ (host.saveState(), before);
}

TEST_F (ClapPluginTest, ProcessorChangesReachTheHost)
{
    ClapTestHost host (*module, "Tonquill Test Host");
    const clap_id level = paramId (host, "Level");

    // A state the host loads changes the values without a report: no flush is asked for and
    // a flush carries nothing, while the host reads the loaded value.
    ClapTestHost source (*module, "Tonquill Test Host");
    ASSERT_TRUE (source.activate (48000.0, 64));
    // The level moves away from its starting value of 0.5, so that loading this state makes a
    // visible change in the other instance.
    source.process (16, { tq::test::paramEvent (0, level, 0.25) });
    EXPECT_TRUE (host.loadState (source.saveState()));
    EXPECT_EQ (host.flushRequests, 0);
    std::vector<ClapEventCopy> flushed;
    clap_output_events_t out { &flushed, [] (const clap_output_events_t* l, const clap_event_header_t* h)
                               {
                                   ClapEventCopy c;
                                   // The header pointer is only good during the call, so the event
                                   // is copied whole. h->size counts the data behind the header
                                   // too.
                                   c.bytes.assign (reinterpret_cast<const uint8_t*> (h), reinterpret_cast<const uint8_t*> (h) + h->size);
                                   static_cast<std::vector<ClapEventCopy>*> (l->ctx)->push_back (c);
                                   // Returning true tells the plug-in that the event was taken.
                                   return true;
                               } };
    host.extension<clap_plugin_params_t> (CLAP_EXT_PARAMS)->flush (host.plugin(), nullptr, &out);
    EXPECT_TRUE (ofType (flushed, CLAP_EVENT_PARAM_VALUE).empty());
    EXPECT_NEAR (paramValue (host, level), 0.25, 1e-6);

    // A gesture made while processing comes out of the block, in order.
    ASSERT_TRUE (host.activate (48000.0, 64));
    // Controller 7 at 127 makes the instrument move its own Level to 1.0, as a user's gesture
    // would.
    const auto block = host.process (32, { tq::test::midiEvent (0, 0xB0, 7, 127) });
    std::vector<uint16_t> types;
    for (const auto& e : block.events)
        if (e.header().type != CLAP_EVENT_MIDI)
            types.push_back (e.header().type);
    // The value has to lie between the begin and the end of the gesture, because a host records
    // automation for that span.
    EXPECT_EQ (types, (std::vector<uint16_t> { CLAP_EVENT_PARAM_GESTURE_BEGIN, CLAP_EVENT_PARAM_VALUE, CLAP_EVENT_PARAM_GESTURE_END }));
    EXPECT_NEAR (ofType (block.events, CLAP_EVENT_PARAM_VALUE)[0].as<clap_event_param_value_t>().value, 1.0, 1e-6);
    EXPECT_NEAR (paramValue (host, level), 1.0, 1e-6);

    // Values the host sets are not echoed back.
    const auto quiet = host.process (32, { tq::test::paramEvent (0, level, 0.5) });
    EXPECT_TRUE (ofType (quiet.events, CLAP_EVENT_PARAM_VALUE).empty());
}

TEST_F (ClapPluginTest, TransportReachesTheProcessorsPlayHead)
{
    ClapTestHost host (*module, "Tonquill Test Host");
    ASSERT_TRUE (host.activate (48000.0, 64));
    clap_event_transport_t t {};
    t.header = { sizeof (t), 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_TRANSPORT, 0 };
    // The flags say which fields count: without them the host's tempo and position would not be
    // valid.
    t.flags = CLAP_TRANSPORT_HAS_TEMPO | CLAP_TRANSPORT_HAS_BEATS_TIMELINE | CLAP_TRANSPORT_IS_PLAYING;
    t.tempo = 132.0;
    // CLAP gives beats as fixed-point numbers, so 6 beats are 6 times the factor. The song
    // position message counts sixteenths, four to a beat: 6 x 4 = 24.
    t.song_pos_beats = 6 * CLAP_BEATTIME_FACTOR;
    const auto block = host.process (32, {}, &t);
    // The test instrument answers a playing transport with a clock message a block.
    const auto midi = ofType (block.events, CLAP_EVENT_MIDI);
    ASSERT_EQ (midi.size(), 1u);
    EXPECT_EQ (midi[0].as<clap_event_midi_t>().data[0], 0xF2); // song position, in sixteenths
    // The position is split into 7-bit halves, the low one first, so 24 fits into the first byte
    // and the second is 0.
    EXPECT_EQ (midi[0].as<clap_event_midi_t>().data[1], 24);
    EXPECT_EQ (midi[0].as<clap_event_midi_t>().data[2], 0);
    // A block without a transport must not be answered from the one before.
    EXPECT_TRUE (ofType (host.process (32).events, CLAP_EVENT_MIDI).empty());
}

// Hosts store automation under the parameter's id, so an id that changed between instances would
// lose it. Both instances are alive at once here, which rules out ids handed out from a counter
// shared in the module.
TEST_F (ClapPluginTest, ParameterIdsAreStableAcrossInstances)
{
    ClapTestHost a (*module, "Tonquill Test Host");
    ClapTestHost b (*module, "Tonquill Test Host");
    EXPECT_EQ (paramId (a, "Level"), paramId (b, "Level"));
    EXPECT_EQ (paramId (a, "State"), paramId (b, "State"));
}

} // namespace
