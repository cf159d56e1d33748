#pragma once
// The upload worker: sends the engine's files one after the other.

#include "uploader/FitInBox.h"

class CPhotoUploader;

namespace tessaport {
class UploadWindowPort;
}

/// Uploads every file of `engine` in list order, showing each one's number
/// and a thumbnail of `box` size, and stops at the first file the service
/// does not accept. Ends with `window.CloseWindow`: OK when every file was
/// accepted. Runs on the worker thread.
void UploadThreadProc(CPhotoUploader& engine, tessaport::UploadWindowPort& window, tessaport::BoxSize box);
