#pragma once
// Numbers of the built-in string table (StringTable.cpp), so callers of
// LoadLocalizedString never write a bare number. Below 2000 the numbers are
// the product's own; 2000-2099 are the settings value names, 2100-2199 key
// paths, 3000 and up other texts that had no number of their own.

namespace settings::strings {

enum StringId : int {
    // Output file options
    kQualityLow = 108,
    kQualityMedium = 109,
    kQualityHigh = 110,
    kQualityBest = 111,
    kFormatJpg = 112,
    kFormatBmp = 113,
    kFormatTiff = 114,
    kFormatPng = 115,
    kFormatPcx = 116,
    kFormatTga = 117,

    kProgressCaption = 120,
    kUploadMenu = 121,
    kSettingsRoot = 200,

    // Messages
    kCustomDimensionsInvalid = 300,
    kSummaryMessage = 301,
    kUnrecognizedFormat = 303,
    kCannotReadPicture = 304,
    kInvalidPictureSize = 305,
    kResizeFailed = 306,

    // About
    kSupportInfo = 320,
    kHomepage = 321,
    kVersionText = 322,
    kVersionNumber = 323,
    kBuildCode = 328,

    // JPEG quality levels as numbers
    kQuality25 = 336,
    kQuality50 = 337,
    kQuality75 = 338,
    kQuality100 = 339,

    // Crop aspect list
    kAspect3x2 = 385,
    kAspect4x3 = 386,
    kAspect16x9 = 387,
    kAspectCustom = 388,

    // Menu items, also the summary's next-operation list (390-395)
    kRotateMenu = 390,
    kResizeMenu = 391,
    kCaptionFrameMenu = 392,
    kEffectsMenu = 393,
    kRenameMenu = 394,
    kConvertMenu = 395,
    kCropMenu = 396,
    kAboutMenu = 398,
    kHelpMenu = 399,

    // Captions and dialog texts
    kConvertCaption = 401,
    kRenameCaption = 402,
    kResizeCaption = 403,
    kCropCaption = 405,
    kRotateCaption = 406,
    kAboutTitle = 411,
    kSkipReasons = 414,
    kPickDirectory = 420,
    kLessOptions = 421,
    kMoreOptions = 422,
    kOldFileName = 423,
    kNewFileName = 424,

    // Settings value names: shared output values
    kValueOverwrite = 2000,
    kValueFileName = 2001,
    kValueCustomPath = 2002,
    kValueJpegQuality = 2003,
    kValueMaxFileSize = 2004,
    // Resize
    kValueResizeType = 2010,
    kValueResizeCustomWidth = 2011,
    kValueResizeCustomHeight = 2012,
    kValueResizeKeepAspect = 2013,
    kValueResizeDoNotEnlarge = 2014,
    kValueResizeMaxFileSize = 2015,
    // Rotate
    kValueRotateAngle = 2020,
    kValueRotateLossless = 2021,
    kValueRotateCustomFolder = 2022,
    // Format conversion
    kValueConvertOutputFormat = 2030,
    kValueConvertInputFormat = 2031,
    kValueConvertSkipFile = 2032,
    kValueConvertMaxFileSize = 2033,
    // Caption & Frame
    kValueCaptionCheckMark = 2040,
    kValueCaptionMark = 2041,
    kValueCaptionText = 2042,
    kValueCaptionFont = 2043,
    kValueCaptionFontSize = 2044,
    kValueCaptionFontStyle = 2045,
    kValueCaptionFontColor = 2046,
    kValueCaptionGraphPath = 2047,
    kValueTransparency = 2048,
    kValueCaptionTextPosition = 2049,
    kValueCaptionXPos = 2050,
    kValueCaptionYPos = 2051,
    kValueCaptionCheckInner = 2052,
    kValueCaptionIFrameWidth = 2053,
    kValueCaptionIFrameColor = 2054,
    kValueCaptionCheckOuter = 2055,
    kValueCaptionOFrameWidth = 2056,
    kValueCaptionOFrameColor = 2057,
    kValueCaptionFontPos = 2058,
    kValueCaptionGraphPos = 2059,
    // Effects
    kValueEfectsOptions = 2060,
    kValueEfectsInvert = 2061,
    kValueEfectsSepia = 2062,
    kValueFlipOption = 2063,
    // Crop
    kValueCropStyle = 2070,
    kValueCropAspect = 2071,
    kValueCropAspectCustomX = 2072,
    kValueCropAspectCustomY = 2073,
    kValueCropWidth = 2074,
    kValueCropHeight = 2075,
    kValueCropShowOptions = 2076,
    kValueCropPositionX = 2077,
    kValueCropPositionY = 2078,
    kValueCropWndWidth = 2079,
    kValueCropWndHeight = 2080,
    kValueCropWndMaximized = 2081,
    // Rename
    kValueRenameCase = 2090,
    kValueRenameDigits = 2091,
    kValueRenameStart = 2092,
    kValueRenameStep = 2093,
    // Host values
    kValueAppPath = 2095,
    kValueOldRegCopied = 2096,
    kValueLang = 2097,

    // Key paths in the per-user hive
    kProductKey = 2100,
    kLanguageKey = 2101,

    // Texts without a number of their own
    kCopyRegistryError = 3000,
    kSupportMailAddress = 3001,
    kCommandNotAvailable = 3090,
    // Error-log reasons of the batch's file safety (3100-3149)
    kOtherPictureOfBatch = 3100,
    kAlreadyWrittenInBatch = 3101,
    kSourceKeptNotRemovable = 3102,
    kNotOwnFile = 3103,
    kReplacedNotTrashed = 3104,
    kRemovedNotTrashed = 3105,
    kTrashNone = 3106,
    kTrashNoHardLinks = 3107,
    kSummaryNotTrashed = 3108,
    kDetailsProcessedNotes = 3109,
    kValueUseTrash = 3140,      ///< settings value: 1 puts originals into the Trash before they go
    kValueKeepFileTimes = 3141, ///< settings value: 1 gives every result its source's modification time

    // Reading pictures: the memory a picture may use, and files that are not pictures' files
    kValuePictureMemoryLimit = 3150, ///< settings value: megabytes the work on one picture may use
    kPictureOverBudget = 3151,
    kPictureIsFolder = 3152,
    kPictureNotRegularFile = 3153,
    kPictureTooLarge = 3154,

    // Damaged headers and metadata: what a picture cannot have or carry (3170-3199)
    kPictureNoPixels = 3170,
    kMessageAboutFile = 3171, ///< a message of the operation's own, then the picture it is about
    kProfileDropped = 3172,

    // The summary, its details and the progress window
    kBrowserNotStarted = 3200,
    kMailNotStarted = 3201,
    kSummaryOkButton = 3210,
    kSummaryOpenFolderButton = 3211,
    kSummaryNextOperationButton = 3212,
    kSummaryDetailsButton = 3213,
    kDetailsCaption = 3214,
    kDetailsIntro = 3215,
    kDetailsCloseButton = 3216,
    kSummaryCaption = 3217,
    kSummaryNotReached = 3220,
    kSummaryNotEnlarged = 3221,
    kSummaryNoTurnNeeded = 3222,
    kSummarySameFormat = 3223,
    kSummaryLeftAsItIs = 3224,
    kReasonNotEnlarged = 3230,
    kReasonNoTurnNeeded = 3231,
    kReasonSameFormat = 3232,
    kReasonLeftAsItIs = 3233,
    kReasonRefused = 3234,
    kReasonNotReached = 3235,
    kReasonWriteFailed = 3236,
    kProgressCancelButton = 3250,
    kProgressPicture = 3251,
    kProgressCancelling = 3252,

    // Rename names and failures
    kRenameErrorName = 3300,
    kRenameDuplicateName = 3301,
    kRenameFailed = 3302,
    // Why a new name was refused (quorvix batch rename, on stderr)
    kRenameRefusedCharacter = 3303,
    kRenameRefusedDot = 3304,
    kRenameRefusedControl = 3305,
    kRenameRefusedLength = 3306,
    kRenameRefusedBlankMask = 3307,
    kRenameRefusedNoToken = 3308,
    // Caption & Frame and Effects & Filters dialogs
    kCaptionDialogCaption = 3500,
    kEffectsDialogCaption = 3501,
    kCaptionSampleText = 3502,
    kPositionTopLeft = 3503,
    kPositionTopCenter = 3504,
    kPositionTopRight = 3505,
    kPositionBottomLeft = 3506,
    kPositionBottomCenter = 3507,
    kPositionBottomRight = 3508,
    kStyleNormal = 3509,
    kStyleBold = 3510,
    kStyleItalic = 3511,
    kEffectGrayscale = 3512,
    kEffectInvertColors = 3513,
    kEffectSepia = 3514,
    kEffectFlip = 3515,
    kGraphicFileFilter = 3516,
    // quorvix batch: what became of a file, for standard error
    kBatchFileError = 3550,
    kBatchIsFolder = 3551,
    kBatchNotPicture = 3552,
    kBatchNotRegularFile = 3553,
    kBatchNoPicturesInFolder = 3554,
    kBatchWriteFailed = 3555,
    kBatchNotEnlarged = 3556,
    kBatchSameFormat = 3557,
    kBatchNoTurnNeeded = 3558,
    kBatchTooLarge = 3559,
    kBatchLosslessJpegOnly = 3560,
    kBatchNotTurned = 3561,
    kBatchGraphicFailed = 3562,
    kBatchCropOutside = 3563,
    kBatchEffectFailed = 3564,
    kBatchNotProcessed = 3565,
    kBatchCopyFailed = 3566,
    kBatchOptionFile = 3567,
    kBatchResultLine = 3568,
    kBatchTiming = 3569,
    kBatchProgress = 3570,
    kBatchNamesRefused = 3571,

    // quorvix batch: existing files, file lists and machine-readable results
    kExistsNotReplaced = 3572,
    kBatchLeftExists = 3573,
    kBatchLeftOtherPicture = 3574,
    kBatchLeftWrittenBefore = 3575,
    kBatchReplaces = 3576,
    kBatchRemoves = 3577,
    kBatchDashIsNoFile = 3578,

    // A menu command chosen for files none of which is a picture
    kNoPictureCaption = 3600,
    kNoPictureOne = 3601,
    kNoPictureMany = 3602,
    kNoPictureMore = 3603,
    kNoPictureFormats = 3604,

    // Newer picture formats in the output format lists
    kFormatWebp = 3800,
    kFormatAvif = 3801,

    // The host program's words about the display it needs
    kHostNoDisplayForMenu = 3820,
    kHostNoDisplayForWindows = 3821,
    kHostDisplayUnreachable = 3822,
};

} // namespace settings::strings
