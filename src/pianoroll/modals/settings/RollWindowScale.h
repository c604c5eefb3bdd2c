#pragma once

// The standalone window's size for the UI scale: one size for a scale on a screen, whatever the
// scale before. Message thread.

namespace tq
{

class PianoRollEditor;

// The size an editor opens at before any is saved (the processor's remembered size).
inline constexpr int kFirstEditorWidth = 1400, kFirstEditorHeight = 850;

// Unless the window is a host's, full screen or managed, sizes the roll's owner to the first
// editor's size at the current scale, within the scale's limits (600 x 400 at 100 %, up to
// twice that or 2000 x 1200) and, frame included, the usable area of its display, centred on it.
void sizeWindowForUiScale (PianoRollEditor& roll);

// A later start's window: the size saved, fitted as the scale's size is (no smaller than the
// scale's smallest and, frame included, within the display's usable area) but kept where it was
// placed, so a size the first start gave comes back the same. Does nothing where
// sizeWindowForUiScale would not size the window.
void fitSavedWindowSize (PianoRollEditor& roll, int width, int height);

} // namespace tq
