/*
 * Copies a finished crop selection into a batch job field by field; job fields not assigned here,
 * such as jpegQualityFromSource and stripLevel, keep what the caller left in them.
 */
#include "dialogs/models/CropJobValues.h"

#include "engine/BatchJob.h"

namespace dialogs {

void CropJobValues::applyTo(engine::BatchJob& job) const {
    job.pictures = pictures;
    job.cropEnabled = cropEnabled;
    job.cropSource = cropSource;
    job.cropX = cropX;
    job.cropY = cropY;
    job.cropWidth = cropWidth;
    job.cropHeight = cropHeight;
    job.cropAddSuffix = cropAddSuffix;
    job.jpegQuality = jpegQuality;
    job.sameAsSource = sameAsSource;
    job.customFolder = customFolder;
    job.useTrash = useTrash;
    job.keepFileTimes = keepFileTimes;
}

} // namespace dialogs
