/*
 * Moves pixels from the space of their ICC profile to sRGB, and builds profiles from primaries and
 * a transfer curve, both through lcms2. The conversion first tries the cheap ways out (no profile,
 * an unusable one, one that is already sRGB) and builds a transform only when these fail. The
 * curve table serves both directions: it shapes new profiles and is the reference that a profile's
 * own curves are compared with. The lcms2 handles sit in owning pointers, apart from the
 * short-lived description text.
 */
#include "imaging/colour/ColourTransform.h"

#include "imaging/Error.h"
#include "imaging/colour/IccProfile.h"

#include <cmath>
#include <lcms2.h>
#include <memory>
#include <new>

namespace imaging {

namespace {

struct ProfileDeleter {
    void operator()(void* p) const { cmsCloseProfile(p); }
};
using ProfilePtr = std::unique_ptr<void, ProfileDeleter>;
struct TransformDeleter {
    void operator()(void* t) const { cmsDeleteTransform(t); }
};
struct CurveDeleter {
    void operator()(cmsToneCurve* c) const { cmsFreeToneCurve(c); }
};
using CurvePtr = std::unique_ptr<cmsToneCurve, CurveDeleter>;

// lcms2 reports through a global handler; its messages are of no use to a
// user, the failure itself is what counts.
void quietErrors(cmsContext, cmsUInt32Number, const char*) {}

ProfilePtr openProfile(const std::vector<std::uint8_t>& bytes) {
    // The static initialiser runs once, even with several threads, and installs the handler before
    // the first profile is opened here.
    static const bool quiet = (cmsSetLogErrorHandler(quietErrors), true);
    (void)quiet;
    return ProfilePtr(cmsOpenProfileFromMem(bytes.data(), static_cast<cmsUInt32Number>(bytes.size())));
}

CurvePtr curveFor(TransferCurve curve) {
    switch (curve) {
    case TransferCurve::Srgb: {
        // Y = ((aX + b)^g for X >= d, cX below: the sRGB curve.
        const cmsFloat64Number p[5] = {2.4, 1.0 / 1.055, 0.055 / 1.055, 1.0 / 12.92, 0.04045};
        // The two branches meet at d: 0.04045 / 12.92 and ((0.04045 + 0.055) / 1.055)^2.4 both
        // give about 0.00313.
        return CurvePtr(cmsBuildParametricToneCurve(nullptr, 4, p));
    }
    case TransferCurve::Bt709: {
        // The inverse of the BT.709 camera curve: V = 1.099 L^0.45 - 0.099.
        const cmsFloat64Number p[5] = {1.0 / 0.45, 1.0 / 1.099, 0.099 / 1.099, 1.0 / 4.5, 0.081};
        // The break at 0.081 is the camera curve's 4.5 x 0.018, so the straight part ends at a
        // linear value of 0.018.
        return CurvePtr(cmsBuildParametricToneCurve(nullptr, 4, p));
    }
    case TransferCurve::Gamma22:
        return CurvePtr(cmsBuildGamma(nullptr, 2.2));
    case TransferCurve::Gamma28:
        return CurvePtr(cmsBuildGamma(nullptr, 2.8));
    case TransferCurve::Linear:
        return CurvePtr(cmsBuildGamma(nullptr, 1.0));
    }
    return nullptr;
}

bool near(double a, double b, double tolerance) {
    return std::fabs(a - b) <= tolerance;
}

// Whether an opened profile is sRGB's (see isSrgbProfile).
bool isSrgb(void* profile) {
    if (!profile || cmsGetColorSpace(profile) != cmsSigRgbData || !cmsIsMatrixShaper(profile))
        return false;
    // cmsReadTag returns pointers that belong to the profile: they are not freed here and are
    // valid only while it is open.
    const auto* red = static_cast<const cmsCIEXYZ*>(cmsReadTag(profile, cmsSigRedColorantTag));
    const auto* green = static_cast<const cmsCIEXYZ*>(cmsReadTag(profile, cmsSigGreenColorantTag));
    const auto* blue = static_cast<const cmsCIEXYZ*>(cmsReadTag(profile, cmsSigBlueColorantTag));
    if (!red || !green || !blue)
        return false;
    // The D50-adapted colorants of sRGB as every ICC sRGB profile stores them.
    constexpr double kTolerance = 0.002;
    const bool colorants = near(red->X, 0.4361, kTolerance) && near(red->Y, 0.2225, kTolerance) &&
                           near(red->Z, 0.0139, kTolerance) && near(green->X, 0.3851, kTolerance) &&
                           near(green->Y, 0.7169, kTolerance) && near(green->Z, 0.0971, kTolerance) &&
                           near(blue->X, 0.1431, kTolerance) && near(blue->Y, 0.0606, kTolerance) &&
                           near(blue->Z, 0.7141, kTolerance);
    if (!colorants)
        return false;
    const CurvePtr srgbCurve = curveFor(TransferCurve::Srgb);
    for (const cmsTagSignature sig : {cmsSigRedTRCTag, cmsSigGreenTRCTag, cmsSigBlueTRCTag}) {
        const auto* trc = static_cast<const cmsToneCurve*>(cmsReadTag(profile, sig));
        if (!trc)
            return false;
        // Compares 17 evenly spaced points. A plain 2.2 gamma already fails at i = 1, where it
        // gives about 0.0022 and sRGB about 0.0052.
        for (int i = 0; i <= 16; ++i) {
            const float v = static_cast<float>(i) / 16.0f;
            if (!near(cmsEvalToneCurveFloat(trc, v), cmsEvalToneCurveFloat(srgbCurve.get(), v), 0.002))
                return false;
        }
    }
    return true;
}

} // namespace

bool convertToSrgb(Image& image) {
    if (image.iccProfile.empty())
        return true;
    if (image.bitsPerPixel != 24) {
        setLastError(Error::BadParameter);
        return false;
    }
    // Opened once: the checks and the transform share the parsed profile.
    const ProfilePtr source =
        keepIccProfile(image.iccProfile, 3) ? openProfile(image.iccProfile) : nullptr;
    // Dropping the profile counts as success: the pixels stay untouched and are taken for sRGB
    // from here on.
    if (!source || cmsGetColorSpace(source.get()) != cmsSigRgbData) {
        image.iccProfile.clear();
        return true;
    }
    // Skipping the transform saves the work and spares the pixels a needless rounding.
    if (isSrgb(source.get())) {
        image.iccProfile.clear();
        return true;
    }
    const ProfilePtr srgb(cmsCreate_sRGBProfile());
    if (!srgb) {
        setLastError(Error::OutOfMemory);
        return false;
    }
    const std::unique_ptr<void, TransformDeleter> transform(cmsCreateTransform(
        source.get(), TYPE_RGB_8, srgb.get(), TYPE_RGB_8, INTENT_PERCEPTUAL, cmsFLAGS_NOCACHE));
    if (!transform) {
        // A profile lcms2 cannot build a transform for: shown as if sRGB.
        image.iccProfile.clear();
        return true;
    }
    // Goes row by row because rows may be padded to the stride. Source and target can be the same
    // row, as both formats take 3 bytes a pixel.
    for (int y = 0; y < image.height; ++y)
        cmsDoTransform(transform.get(), image.row(y), image.row(y),
                       static_cast<cmsUInt32Number>(image.width));
    image.iccProfile.clear();
    setLastError(Error::None);
    return true;
}

std::optional<std::vector<std::uint8_t>> makeRgbProfile(const Chromaticities& c, TransferCurve curve,
                                                        const char* description) {
    const cmsCIExyY white{c.whiteX, c.whiteY, 1.0};
    const cmsCIExyYTRIPLE primaries{
        {c.redX, c.redY, 1.0}, {c.greenX, c.greenY, 1.0}, {c.blueX, c.blueY, 1.0}};
    const CurvePtr tone = curveFor(curve);
    if (!tone)
        return std::nullopt;
    // One curve serves all three channels; `tone` keeps ownership, the array only borrows it.
    cmsToneCurve* curves[3] = {tone.get(), tone.get(), tone.get()};
    const ProfilePtr profile(cmsCreateRGBProfile(&white, &primaries, curves));
    if (!profile)
        return std::nullopt;
    cmsMLU* text = cmsMLUalloc(nullptr, 1);
    // The description is optional: if its allocation fails, the profile is still returned.
    // cmsWriteTag stores its own copy, so the text can be freed straight after.
    if (text) {
        cmsMLUsetASCII(text, "en", "US", description);
        cmsWriteTag(profile.get(), cmsSigProfileDescriptionTag, text);
        cmsMLUfree(text);
    }
    // The first call, without a buffer, only reports the size needed; the second fills the buffer.
    cmsUInt32Number size = 0;
    if (!cmsSaveProfileToMem(profile.get(), nullptr, &size) || size == 0)
        return std::nullopt;
    std::vector<std::uint8_t> bytes(size);
    if (!cmsSaveProfileToMem(profile.get(), bytes.data(), &size))
        return std::nullopt;
    bytes.resize(size);
    return bytes;
}

bool isSrgbProfile(const std::vector<std::uint8_t>& bytes) {
    const ProfilePtr profile = openProfile(bytes);
    return isSrgb(profile.get());
}

} // namespace imaging
