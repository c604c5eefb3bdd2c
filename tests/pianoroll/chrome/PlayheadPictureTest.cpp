// The playhead picture's SVG reading: what drawing programs write (a declaration, a document
// type that only names the type, stray bytes that are no UTF-8) loads; a document type with
// declarations of its own, and path data the framework's reader would read past, do not.

#include "pianoroll/chrome/PlayheadPicture.h"

#include <gtest/gtest.h>

#include <string>

namespace tq
{
namespace
{

const std::string shape = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"20\" height=\"10\">"
                          "<!-- c --><rect width=\"20\" height=\"10\" fill=\"currentColor\"/></svg>";

TEST (PlayheadPictureSvg, WhatDrawingProgramsWriteLoads)
{
    const struct
    {
        const char* what;
        std::string text;
        bool loads;
    } cases[] = {
        { "the shape alone", shape, true },
        { "a declaration and a document type",
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" "
          "\"http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd\">\n" + shape,
          true },
        { "a byte that is no UTF-8 in a comment", "<!-- \xff -->" + shape, true },
        { "long digit runs in names and colours",
          "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"20\" height=\"10\" id=\"path84865419\" "
          "version=\"1.2.2 (b0a8486541, 2022-12-01)\"><rect width=\"20\" height=\"10\" fill=\"#1e9999\"/></svg>",
          true },
        { "a document type with entities", "<!DOCTYPE svg [<!ENTITY e \"x&e;\">]>" + shape, false },
        { "no size", "<svg xmlns=\"http://www.w3.org/2000/svg\"/>", false },
        // The framework's path reader reads past the end of these.
        { "a vertical line without its number", "<svg width=\"20\" height=\"10\"><path d=\"M0 0 v\"/></svg>", false },
        { "a horizontal line without its number", "<svg width=\"20\" height=\"10\"><g><path d=\"h ,\"/></g></svg>", false },
        { "a point too far out to read", "<svg><path d=\"M20000001615 0 L0 1\"/></svg>", false },
        { "a size too large to draw", "<svg width=\"2e7\" height=\"1e7\"><rect width=\"20\" height=\"10\"/></svg>", false },
        { "a transform that takes it too far out",
          "<svg width=\"20\" height=\"10\"><g transform=\"scale(900000)\"><rect width=\"20\" height=\"10\"/></g></svg>", false },
        { "lines with their numbers", "<svg width=\"20\" height=\"10\"><path d=\"M0 0 h20 v10 Z\"/></svg>", true },
    };
    for (const auto& c : cases)
    {
        PlayheadPicture picture;
        const auto text = juce::MemoryBlock (c.text.data(), c.text.size()).toString();
        EXPECT_EQ (picture.loadSvgText (text), c.loads) << c.what;
        EXPECT_EQ (picture.isEmpty(), ! c.loads) << c.what;
        if (c.loads)
        {
            EXPECT_FLOAT_EQ (picture.getAspect(), 2.0f) << c.what;
        }
    }
}

}  // namespace
}  // namespace tq
