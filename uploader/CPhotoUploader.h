#pragma once
// The upload engine: the files of the run, its byte counters, and the
// identifiers of the photos the service accepted.

#include "uploader/CAuthInfo.h"
#include "uploader/CRestClient.h"
#include "uploader/Config.h"
#include "uploader/FormEncoding.h"
#include "uploader/UploadProgress.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

class CPhotoUploader {
public:
    /// Bytes written between two progress reports and cancel checks.
    static constexpr std::size_t kChunkBytes = 1024;
    /// The line between the parts of the multipart body.
    static constexpr const char* kDelimiter = "----------7d44e178b0434";

    /// An engine for `paths` in upload order; paths that cannot be opened
    /// as files are left out, the others' sizes make the total.
    CPhotoUploader(const tessaport::Config& config, const std::vector<std::string>& paths);

    /// The run's credentials (not owned; they outlive the engine's use).
    void SetAuthInfo(const CAuthInfo* info) { authInfo_ = info; }
    const CAuthInfo* GetAuthInfo() const { return authInfo_; }

    /// Sends `path` as a signed multipart POST in chunks of kChunkBytes,
    /// reporting to `progress` after each; true when the service accepted
    /// it, its identifiers then appended. Runs on the worker thread.
    bool UploadPhoto(const std::string& path, tessaport::UploadProgress& progress);

    /// Stops the upload at its next chunk; stays raised. Any thread.
    void RequestCancel();
    bool CancelRequested() const { return cancelRequest_.load(); }
    /// Pauses the worker at its next chunk until Release (while the user is
    /// asked whether to cancel). Any thread.
    void Hold();
    void Release();

    const std::vector<std::string>& GetFileList() const { return files_; }
    const std::vector<std::string>& GetPhotoIds() const { return photoIds_; }
    void ClearPhotoIds() { photoIds_.clear(); }
    /// True once an upload stopped because of a cancel request.
    bool IsCancelled() const { return cancelled_.load(); }
    std::uint64_t GetTotalBytes() const { return totalBytes_; }
    std::uint64_t GetBytesSent() const { return bytesSent_.load(); }
    CRestClient& GetClient() { return client_; }

    /// The multipart text before the file's bytes: the three fields and the
    /// file part's head declaring `mediaType`.
    static std::string BodyHead(const std::string& apiKey, const std::string& token,
                                const std::string& signature, const std::string& path,
                                const std::string& mediaType);
    /// The same with the text fields `fields` in their order (the OAuth
    /// upload's protocol parameters).
    static std::string BodyHead(const tessaport::FormParams& fields, const std::string& path,
                                const std::string& mediaType);
    /// The multipart text after the file's bytes.
    static std::string BodyTail();

private:
    /// Waits while held; false when a cancel request is pending.
    bool MayWriteChunk();
    std::string CompletedText() const;

    tessaport::Config config_;
    CRestClient client_;
    std::vector<std::string> files_;
    std::vector<std::string> photoIds_;
    std::atomic<bool> cancelled_{false};
    std::uint64_t totalBytes_ = 0;
    std::atomic<std::uint64_t> bytesSent_{0};
    const CAuthInfo* authInfo_ = nullptr;
    std::string token_;

    std::atomic<bool> cancelRequest_{false};
    std::mutex holdMutex_;
    std::condition_variable holdChanged_;
    bool held_ = false;
};
