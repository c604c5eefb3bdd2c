#pragma once

// Names and limits of the sketch document shared by its writer and loader.

namespace tq::sketchdoc
{

inline constexpr const char* kRootTag = "Tonquill";
inline constexpr const char* kOlderRootTag = "Orrowin";
inline constexpr const char* kSchema = "tonquill-sketch/1";
// Above this many notes in the bound sequence no notes hash is written.
inline constexpr int kMaxHashedNotes = 20000;

}  // namespace tq::sketchdoc
