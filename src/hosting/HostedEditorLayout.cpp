/*
 * Computes sizes and positions for hosted editors from plain numbers, without touching a window or
 * the settings. For a docked editor, computeDockedEditorBounds keeps the frame offset in the
 * caller's DockedPlacement and returns the editor rectangle; layoutChrome goes the other way, from
 * editor to frame, so the 5, 10, 32 and 37 pixel margins must agree in both. For a floating one,
 * floatWindowSize gives an outer size of the kind placeFloatWindow fits onto a display.
 * FollowGuard carries its counters from call to call to limit bursts.
 */
#include "hosting/HostedEditorLayout.h"

#include <algorithm>
#include <cmath>

namespace tq
{

void clampDockedOffset (DockedPlacement& p, int panelW, int panelH, int editorW)
{
    const int span = panelW - (editorW + 10);
    // A frame wider than the panel gets a negative range, so it can slide to show either edge: a
    // 700 wide editor in a 500 wide panel may sit from -210 to 0.
    if (editorW + 10 < panelW)
        p.offsetX = std::clamp (p.offsetX, 0, span);
    else
        p.offsetX = std::clamp (p.offsetX, span, 0);
    // Vertically only the 32 pixel title bar is kept inside; the editor may run past the panel's
    // bottom.
    p.offsetY = panelH >= 33 ? std::clamp (p.offsetY, 0, panelH - 32) : 0;
}

juce::Rectangle<int> computeDockedEditorBounds (DockedPlacement& p, int W, int H, int editorW, int editorH)
{
    const int ew = editorW > 0 ? editorW : W;
    const int eh = editorH > 0 ? editorH : H;
    // A panel under 100 either way neither moves nor records anything, so the stored offset
    // survives a temporary collapse.
    if (W >= 100 && H >= 100)
    {
        const bool sameLayout = p.lastW == W && p.lastH == H && p.lastEditorW == ew && p.lastEditorH == eh;
        // Centres the first time, then again on a size change only while the user has not moved
        // the editor. A 600x400 editor in a 1000x700 panel gets offset (195, 131) and lands at
        // (200, 163).
        if (! (p.autoCentred && (p.userMoved || sameLayout)))
        {
            p.autoCentred = true;
            p.lastW = W;
            p.lastH = H;
            p.lastEditorW = ew;
            p.lastEditorH = eh;
            p.offsetX = std::max (0, (W - ew - 10) / 2);
            const int y = (H - eh - 37) / 2;
            p.offsetY = y < 7 ? 6 : y;
        }
        clampDockedOffset (p, W, H, ew);
    }
    return { p.offsetX + 5, p.offsetY + 32, ew, eh };
}

ChromeLayout layoutChrome (juce::Rectangle<int> editor, const ChromeTextWidths& widths, bool resetSizeOffered)
{
    ChromeLayout c;
    const auto e = editor.toFloat();
    c.frame = { e.getX() - 5.0f, e.getY() - 32.0f, e.getWidth() + 10.0f, e.getHeight() + 37.0f };
    const auto& F = c.frame;
    c.titleBar = F.withHeight (32.0f);
    const float n = std::min (widths.name + 2.0f, 0.35f * F.getWidth());
    c.name = { F.getX() + 14.0f, F.getY() + 1.0f, n + 2.0f, 30.0f };
    const float y0 = F.getY() + 6.0f;
    c.close = { F.getRight() - 38.0f, y0, 30.0f, 20.0f };
    c.detach = c.close.translated (-34.0f, 0.0f);
    c.badge = { F.getX() + 14.0f + n + 8.0f, y0, 20.0f, 20.0f };

    const float R = c.detach.getX() - 6.0f, L = c.badge.getRight() + 5.0f;
    const float cw = widths.checkMpe + 18.0f;
    // Sized for the wider label, so toggling does not change the width.
    const float pw = std::max (widths.spaceRoll, widths.spaceSynth) + 18.0f;
    const float rw = widths.resetSize + 18.0f;
    // E is the free right edge, moving left as buttons are placed. Reset appears only if both
    // others still fit, space only if checkMpe does. With L 200 and widths checkMpe 80, space 90,
    // reset 70: R 500 fits all three, 400 drops reset, 370 leaves checkMpe alone. A dropped button
    // keeps an empty rectangle.
    float E = R;
    if (resetSizeOffered && (R - rw - 5.0f) - pw >= L + cw + 10.0f)
    {
        c.resetSize = { R - rw, y0, rw, 20.0f };
        E = R - rw - 5.0f;
    }
    if (L + cw + 10.0f <= E - pw)
    {
        c.space = { E - pw, y0, pw, 20.0f };
        E = E - pw - 5.0f;
    }
    if (L + cw <= E)
        c.checkMpe = { L, y0, cw, 20.0f };
    return c;
}

juce::Colour ratingBadgeColour (int rating)
{
    switch (rating)
    {
        case 0: return juce::Colour (0xff22c55eu);
        case 1: return juce::Colour (0xfff59e0bu);
        case 2: return juce::Colour (0xffef4444u);
        default: return juce::Colour (0xff64748bu);
    }
}

// A delta of 1.0 becomes 120 and -0.5 becomes -60; the result is held in signed 16 bits.
int wheelDeltaUnits (float deltaY)
{
    return static_cast<int> (static_cast<std::int16_t> (juce::roundToInt (deltaY * 120.0f)));
}

bool opensInOwnWindowFor (int hostingMode, const juce::String& name)
{
    if (hostingMode == 1)
        return false;
    if (hostingMode == 2)
        return true;
    // Other modes decide by name, ignoring case and matching anywhere in it.
    const auto lower = name.toLowerCase();
    for (const auto* known : { "massive", "kontakt", "reaktor", "fm8", "absynth", "omnisphere", "keyscape", "trilian" })
        if (lower.contains (known))
            return true;
    return false;
}

int floatTitleHeightFor (float scale) { return juce::roundToInt (32.0f * scale); }
int floatMinWidthFor (float scale) { return juce::roundToInt (220.0f * scale); }

juce::Point<int> floatWindowSize (std::optional<juce::Point<int>> editorSize, bool resizable, float scale)
{
    const int t = floatTitleHeightFor (scale), m = floatMinWidthFor (scale);
    int ew = 800, eh = 600;
    if (editorSize.has_value())
    {
        ew = std::max (400, editorSize->x);
        eh = std::max (300, editorSize->y);
    }
    else
        resizable = false;
    // At scale 1 a 500x400 editor gives 500x432 when resizable and 502x464 when not; an unknown
    // size counts as fixed and gives 802x664.
    return { std::max (m, ew + (resizable ? 0 : 2)), eh + t + (resizable ? 0 : 32) };
}

juce::Rectangle<int> placeFloatWindow (juce::Point<int> size, juce::Rectangle<int> remembered,
                                       std::optional<juce::Rectangle<int>> panelDisplayArea,
                                       const std::function<std::optional<juce::Rectangle<int>> (juce::Point<int>)>& displayAt)
{
    const bool useRemembered = remembered.getWidth() >= 1 && remembered.getHeight() >= 1;
    auto area = panelDisplayArea;
    // The display under the remembered centre wins over the panel's. Only the remembered position
    // is reused, not its size.
    if (useRemembered && displayAt)
        if (auto found = displayAt ({ remembered.getX() + remembered.getWidth() / 2, remembered.getY() + remembered.getHeight() / 2 }))
            area = found;
    const auto A = area.value_or (juce::Rectangle<int> (0, 0, 1280, 800));
    const int W = std::min (size.x, A.getWidth()), H = std::min (size.y, A.getHeight());
    int x = useRemembered ? remembered.getX() : A.getX() + A.getWidth() / 2 - W / 2;
    int y = useRemembered ? remembered.getY() : A.getY() + A.getHeight() / 2 - H / 2;
    // Pulls the window fully into the area: x 1800 with width 800 on a display spanning 0 to 1920
    // becomes 1120.
    x = std::clamp (x, A.getX(), std::max (A.getX(), A.getRight() - W));
    y = std::clamp (y, A.getY(), std::max (A.getY(), A.getBottom() - H));
    return { x, y, W, H };
}

FollowGuard::Verdict FollowGuard::next (juce::uint32 now)
{
    if (now - windowStart > 1000u)
    {
        windowStart = now;
        count = 0;
    }
    if (now < pausedUntil)
        return Verdict::paused;
    // The 21st call in a window reports the storm once; calls in the next two seconds get paused
    // and are not counted, so counting restarts from zero afterwards.
    if (++count > 20)
    {
        pausedUntil = now + 2000u;
        return Verdict::stormStarted;
    }
    return Verdict::follow;
}

} // namespace tq
