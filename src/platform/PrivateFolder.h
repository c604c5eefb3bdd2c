#pragma once

// Folders of the user's alone for what the program keeps outside the home (the single-instance
// lock and socket, renders, drag-out files): a real folder, no link, owned by the user, mode
// 0700. A name in a folder all users share may have been taken by someone else first; then a
// folder in the user's application data folder is used instead, and kept from then on.

#include <juce_core/juce_core.h>

namespace tq::platform
{

// Makes the folder (mode 0700) when missing; true when it is then a real folder of this user's,
// and takes any rights of others away. A link, a file, a pipe or a folder of someone else's in
// its place gives false and is left as it is.
bool ensurePrivateFolder (const juce::File& folder);

// `shared` (a name in a folder all users share) when it is or can be made a private folder,
// else `own` (a folder in the user's home), made when missing. Once `own` exists it is used from
// then on, also when `shared` is free again, so that every later start finds the same place.
// Empty when neither can be had (`own` may be empty: no fallback).
juce::File choosePrivateFolder (const juce::File& shared, const juce::File& own);

// A private folder for the program's passing files: <temp>/`name` (the temporary folder, /tmp
// when the system names none), else <application data>/Tonquill/`ownName`.
juce::File getPrivateTempFolder (const juce::String& name, const juce::String& ownName);

// The user's own folder in the temporary folder, "tonquill-<uid>" (else
// <application data>/Tonquill/Runtime), for small passing files: drag-out MIDI files, traces
// written without an application data folder.
juce::String ownTempFolderName();
juce::File getOwnTempFolder();

} // namespace tq::platform
