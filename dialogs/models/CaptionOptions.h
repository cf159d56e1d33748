#pragma once
// What the Caption & Frame dialog holds: the mark (text or graphic, its
// place and margins), the two frame rings and the output options, read from
// the settings root when the dialog opens, written back on OK and copied
// into a Caption & Frame job. Also the rules the dialog's controls follow:
// which are enabled, and what the spin bars' arrows do to the margins and
// the opacity.

#include "dialogs/models/OutputOptions.h"
#include "dialogs/models/SpinArrow.h"
#include "engine/CaptionSettings.h"

#include <array>
#include <cstdint>
#include <string>

namespace dialogs {

/// The entries of the size list, in pixels, in list order.
inline constexpr std::array<int, 16> kCaptionFontSizes{8,  9,  10, 11, 12, 14, 16, 18,
                                                       20, 22, 24, 26, 28, 36, 48, 72};

/// The entries of the style list.
enum CaptionStyle : int { kCaptionNormal = 0, kCaptionBold = 1, kCaptionItalic = 2 };

/// The mark kinds as the dialog's radios store them; the processor takes
/// any value but text as a graphic.
inline constexpr int kCaptionMarkText = 1;
inline constexpr int kCaptionMarkGraphic = 0;

/// The largest margin, frame width or percentage a three-digit box shows.
inline constexpr int kCaptionBoxMaximum = 999;
/// What one click of a spin bar's arrow moves a margin or the opacity by.
inline constexpr int kCaptionSpinStep = 5;

struct CaptionOptions {
    static constexpr const char* kDefaultFont = "Arial";
    static constexpr int kDefaultSizeIndex = 9;

    int markEnabled = 1;
    int markKind = kCaptionMarkText;
    std::string text = sampleText(); ///< UTF-8, one line
    std::string fontFace = kDefaultFont;
    int sizeIndex = kDefaultSizeIndex; ///< into kCaptionFontSizes
    int styleIndex = kCaptionBold;     ///< CaptionStyle
    std::uint32_t textColour = 0x0080FF;
    std::string graphicPath;
    int opacity = 50; ///< graphic mark, percent; the dialog shows 100 minus it
    int position = engine::kBottomRight;
    int marginX = 25;
    int marginY = 25;
    engine::FrameRing inner{0, 10, 0x000000};
    engine::FrameRing outer{0, 10, 0xC08000};
    OutputOptions output;

    /// Reads the values the dialog shows from the settings root. When the
    /// root does not exist (a first run) returns false and leaves the
    /// first-run state: text mark in Arial Bold 22, orange, "Bottom right"
    /// at 25/25, both frames off, "High", the default output folder and the
    /// suffixed name. Otherwise each stored value replaces its default (a
    /// missing style is "Normal"); an empty text reads as the sample text,
    /// a graphic path whose file does not exist is dropped and numbers out
    /// of their range take their default.
    bool load();
    /// Writes every value the dialog stores on OK; false when the settings
    /// root could not be opened for writing (nothing is written then).
    bool store() const;
    /// Copies the choices into a Caption & Frame job.
    void applyTo(engine::BatchJob& job) const;
    /// The composition settings of the current values: the size as pixels,
    /// the style as weight and slant.
    engine::CaptionSettings captionSettings() const;

    /// Where the graphic chooser opens: the folder of the graphic chosen
    /// last when it still exists, else the user's pictures folder, else
    /// the home folder.
    std::string graphicChooserFolder() const;

    /// The text shown when none is stored: "Copyright YYYY Sample Text".
    static std::string sampleText();

    /// The size in pixels of the selected size entry.
    int fontSize() const;

    // Enabling rules.
    /// The kind radios, the position list and the y margin.
    bool markControlsEnabled() const { return markEnabled != 0; }
    /// The x margin: not for the centred positions, which ignore it.
    bool marginXEnabled() const;
    /// Text box, font, size and style lists, colour swatch and its ">>".
    bool textControlsEnabled() const { return markEnabled != 0 && markKind == kCaptionMarkText; }
    /// Transparency box and spin bar, graphic path box and its "Browse".
    bool graphicControlsEnabled() const { return markEnabled != 0 && markKind != kCaptionMarkText; }

    /// What the transparency box shows.
    int transparency() const { return 100 - opacity; }
    /// Takes a typed transparency; values above 100 count as 100.
    void setTransparency(int typed);

    /// One click of the x margin's arrows: the mark moves left or right by
    /// a step, so the margin from a left edge and from a right edge change
    /// in opposite directions; a centred mark has no x margin to change.
    /// Returns the new margin, never below 0 nor above the box's maximum.
    static int stepMarginX(int position, int marginX, SpinArrow arrow);
    /// One click of the y margin's arrows: the mark moves up or down.
    static int stepMarginY(int position, int marginY, SpinArrow arrow);
    /// One click of the transparency's arrows: up makes the graphic more
    /// transparent (opacity down a step), down less; opacity stays 0..100.
    static int stepOpacity(int opacity, SpinArrow arrow);
};

} // namespace dialogs
