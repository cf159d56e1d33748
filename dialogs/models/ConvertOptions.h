#pragma once
// What the Format conversion dialog holds: the output format, skipping of
// pictures already in it, the input-format value it carries and the output
// options with the size limit, read from the settings root when the dialog
// opens, written back on OK and copied into a Convert job.

#include "dialogs/models/OutputOptions.h"
#include "imaging/FormatCode.h"

#include <optional>
#include <string_view>

namespace dialogs {

struct ConvertOptions {
    /// One entry of the output format list, in the list's order.
    struct Format {
        settings::strings::StringId text;
        int code;
    };
    /// New formats come after the first six, so stored choices keep their place.
    static constexpr std::array<Format, 8> kOutputFormats{{
        {settings::strings::kFormatJpg, imaging::kFormatJpeg},
        {settings::strings::kFormatBmp, imaging::kFormatBmp},
        {settings::strings::kFormatTiff, imaging::kFormatTiff},
        {settings::strings::kFormatPng, imaging::kFormatPng},
        {settings::strings::kFormatPcx, imaging::kFormatPcx},
        {settings::strings::kFormatTga, imaging::kFormatTga},
        {settings::strings::kFormatWebp, imaging::kFormatWebp},
        {settings::strings::kFormatAvif, imaging::kFormatAvif},
    }};

    int outputFormat = imaging::kFormatJpeg; ///< format code; an unknown stored code is kept
    int skipSameFormat = 1;
    /// Has no control: read from "ConvertInputFormat" and written back as it was.
    int inputFormat = 0;
    OutputOptions output;

    /// Reads the values the dialog shows from the settings root. When the
    /// root does not exist (a first run) returns false and leaves the
    /// first-run state: "JPG", "High", skip on, size limit off at 512 KB,
    /// the default output folder, same name.
    bool load();
    /// Writes the values the dialog stores on OK; false when the settings
    /// root could not be opened for writing (nothing is written then).
    bool store() const;
    /// Copies the choices into a Convert job, the size limit included.
    void applyTo(engine::BatchJob& job) const;

    /// True when the quality radios and the size-limit switch apply: JPEG output.
    bool jpegOutput() const { return outputFormat == imaging::kFormatJpeg; }
    /// True for outputs with a quality: JPEG, WebP (lossless at "Best") and AVIF.
    bool qualityOutput() const {
        return jpegOutput() || outputFormat == imaging::kFormatWebp || outputFormat == imaging::kFormatAvif;
    }
    /// Enabling of the JPEG controls: the switch with JPEG output, the size
    /// box while the switch is on, the quality radios while it is off (the
    /// size search then picks the quality) and with WebP or AVIF output.
    bool sizeLimitSwitchEnabled() const { return jpegOutput(); }
    bool sizeLimitBoxEnabled() const { return jpegOutput() && output.maxFileSizeOn != 0; }
    bool qualityRadiosEnabled() const { return qualityOutput() && !sizeLimitBoxEnabled(); }
    /// The quality group's title: "Quality:" for WebP and AVIF, whose
    /// quality is not JPEG's, else "JPG Quality:".
    settings::strings::StringId qualityTitle() const {
        return qualityOutput() && !jpegOutput() ? settings::strings::kConvertQualityTitle
                                                : settings::strings::kConvertJpegQualityTitle;
    }
    /// Index of the output format in kOutputFormats, or -1 (none).
    static int formatIndex(int code);
    /// The code of the list entry whose text is `text`, or nullopt.
    static std::optional<int> formatFromText(std::string_view text);
};

} // namespace dialogs
