/*
 * Streams the photos of one run to the service as multipart POSTs and keeps the run's counters.
 * The constructor fixes the file list and the total size; UploadPhoto then sends one file through
 * the client's session, whose callbacks pull the body from a BodySource in pieces of at most
 * kChunkBytes. Before each piece the supplier passes MayWriteChunk, which is where Hold, Release
 * and RequestCancel, called from other threads, take effect. The sent-byte count runs on across
 * files, while accepted photos add their identifiers.
 */
#include "uploader/CPhotoUploader.h"

#include "platform/fs/RegularFile.h"
#include "platform/fs/UniqueFd.h"
#include "uploader/CXmlDocument.h"
#include "uploader/CXmlNode.h"
#include "uploader/CXmlNodeList.h"
#include "uploader/MakeApiSig.h"
#include "uploader/MediaType.h"
#include "uploader/OAuthSigner.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// "--------7d44e178b0434": the delimiter without its two leading hyphens.
const std::string kBoundary = std::string(CPhotoUploader::kDelimiter).substr(2);

// A file of the list: opened without blocking (a FIFO or device named on
// the command line is no file to upload) and checked on its descriptor.
class OpenFile {
public:
    // The reason for a failed open is dropped; callers just see a size of -1, which keeps it apart
    // from an empty file with size 0.
    explicit OpenFile(const std::string& path) {
        platform::FileError error = platform::FileError::None;
        struct stat info {};
        fd_ = platform::openRegularFile(path, error, &info);
        if (fd_)
            size_ = info.st_size;
    }
    int fd() const { return fd_.get(); }
    /// The size of a regular file, or -1.
    long long regularFileSize() const { return fd_ ? size_ : -1; }

private:
    platform::UniqueFd fd_;
    long long size_ = -1;
};

// A quote or line end in the name would end the header or the parameter and
// let the name write parts of its own; they go percent-encoded instead.
std::string headerSafeFileName(const std::string& path) {
    std::string out;
    for (const char c : path) {
        if (c == '"')
            out += "%22";
        else if (c == '\r')
            out += "%0D";
        else if (c == '\n')
            out += "%0A";
        else
            out.push_back(c);
    }
    return out;
}

int clampToInt(std::uint64_t value) {
    return value > static_cast<std::uint64_t>(INT_MAX) ? INT_MAX : static_cast<int>(value);
}

// The three body segments read as one sequence of bytes.
class BodySource {
public:
    // The descriptor is only borrowed and must stay open while next is used. With a 300-byte head,
    // a 1000-byte file and a 30-byte tail, a first call for 1024 bytes copies the head and 724
    // file bytes; a second for 306 copies the last 276 file bytes and the tail.
    BodySource(std::string head, int fd, std::uint64_t fileBytes, std::string tail)
        : head_(std::move(head)), fd_(fd), fileBytes_(fileBytes), tail_(std::move(tail)) {}

    std::uint64_t length() const { return head_.size() + fileBytes_ + tail_.size(); }

    /// Copies the next `count` bytes; false when the file gave fewer bytes
    /// than it had at the start.
    bool next(char* out, std::size_t count) {
        while (count > 0) {
            std::size_t n = 0;
            if (offset_ < head_.size()) {
                n = std::min<std::uint64_t>(count, head_.size() - offset_);
                std::memcpy(out, head_.data() + offset_, n);
            } else if (offset_ < head_.size() + fileBytes_) {
                const std::uint64_t at = offset_ - head_.size();
                const std::size_t wanted = std::min<std::uint64_t>(count, fileBytes_ - at);
                // Reading at an explicit position makes the result independent of the descriptor's
                // own offset. A short read is fine, since the loop asks again for the rest.
                const ssize_t got = ::pread(fd_, out, wanted, static_cast<off_t>(at));
                if (got < 0 && errno == EINTR)
                    continue;
                // The length has already been declared, so a file that shrank or cannot be read
                // has to end the upload. Bytes added to a file meanwhile are not sent.
                if (got <= 0)
                    return false;
                n = static_cast<std::size_t>(got);
            } else {
                const std::uint64_t at = offset_ - head_.size() - fileBytes_;
                if (at >= tail_.size())
                    return false;
                n = std::min<std::uint64_t>(count, tail_.size() - at);
                std::memcpy(out, tail_.data() + at, n);
            }
            out += n;
            count -= n;
            offset_ += n;
        }
        return true;
    }

private:
    std::string head_;
    int fd_;
    std::uint64_t fileBytes_;
    std::string tail_;
    std::uint64_t offset_ = 0;
};

} // namespace

CPhotoUploader::CPhotoUploader(const tessaport::Config& config, const std::vector<std::string>& paths)
    : config_(config), client_(config) {
    for (const auto& path : paths) {
        // Opened only to measure; UploadPhoto opens the path again and measures afresh. A path
        // listed twice is kept and counted twice.
        const OpenFile file(path);
        const long long size = file.regularFileSize();
        if (size < 0)
            continue;
        totalBytes_ += static_cast<std::uint64_t>(size);
        files_.push_back(path);
    }
}

std::string CPhotoUploader::BodyHead(const std::string& apiKey, const std::string& token,
                                     const std::string& signature, const std::string& path,
                                     const std::string& mediaType) {
    return BodyHead({{"api_key", apiKey}, {"auth_token", token}, {"api_sig", signature}}, path, mediaType);
}

std::string CPhotoUploader::BodyHead(const tessaport::FormParams& fields, const std::string& path,
                                     const std::string& mediaType) {
    const std::string delimiter = kDelimiter;
    std::string head;
    for (const auto& [name, value] : fields) {
        head +=
            delimiter + "\r\nContent-Disposition:form-data;name=\"" + name + "\"\r\n\r\n" + value + "\r\n";
    }
    head += delimiter + "\r\nContent-Disposition: form-data; name=\"photo\"; filename=\"" +
            headerSafeFileName(path) + "\"\r\nContent-Type: " + mediaType + "\r\n\r\n";
    return head;
}

std::string CPhotoUploader::BodyTail() {
    // The first line end belongs to the delimiter, not to the photo, and the closing hyphens mark
    // the end of the whole body.
    return std::string("\r\n") + kDelimiter + "--";
}

void CPhotoUploader::RequestCancel() {
    {
        // The flag is atomic, yet it is set under the mutex: otherwise it could change between
        // MayWriteChunk's test and its sleep, and the notification would be lost.
        const std::lock_guard<std::mutex> lock(holdMutex_);
        cancelRequest_ = true;
    }
    holdChanged_.notify_all();
}

void CPhotoUploader::Hold() {
    const std::lock_guard<std::mutex> lock(holdMutex_);
    held_ = true;
}

void CPhotoUploader::Release() {
    {
        const std::lock_guard<std::mutex> lock(holdMutex_);
        held_ = false;
    }
    holdChanged_.notify_all();
}

bool CPhotoUploader::MayWriteChunk() {
    std::unique_lock<std::mutex> lock(holdMutex_);
    // A cancel request also ends the wait, so a held upload can be cancelled without Release.
    holdChanged_.wait(lock, [this] { return !held_ || cancelRequest_.load(); });
    return !cancelRequest_.load();
}

std::string CPhotoUploader::CompletedText() const {
    const std::uint64_t sent = bytesSent_.load();
    // With nothing to send in the files, the run is as complete as it gets.
    std::uint64_t percent = 100;
    // bytesSent_ includes the multipart text but totalBytes_ just the files, so sent can pass the
    // total; the value then stays at 100. With 512 of 2048 bytes it is 512 * 100 / 2048 = 25.
    if (totalBytes_ > 0 && sent < totalBytes_)
        percent = sent * 100 / totalBytes_;
    return "Completed: " + std::to_string(percent) + "%";
}

bool CPhotoUploader::UploadPhoto(const std::string& path, tessaport::UploadProgress& progress) {
    if (!client_.HasConnection())
        return false;
    token_ = authInfo_ ? authInfo_->token : std::string();
    const bool oauth = config_.auth == tessaport::AuthMode::OAuth;
    const std::string url =
        oauth ? config_.uploadBase() + "/services/upload/" : client_.UrlOf("/services/upload/");
    tessaport::FormParams fields;
    if (oauth) {
        // The signature covers the text fields, not the photo.
        const tessaport::OAuthSigner signer(config_.apiKey, config_.sharedSecret, token_,
                                            authInfo_ ? authInfo_->tokenSecret : std::string());
        if (!signer.Sign("POST", url, fields))
            return false;
    } else {
        // For secret S, key K and token T the signed text is Sapi_keyKauth_tokenT; the fields must
        // carry the same key and token.
        fields = {{"api_key", config_.apiKey},
                  {"auth_token", token_},
                  {"api_sig",
                   MakeApiSig(config_.sharedSecret + "api_key" + config_.apiKey + "auth_token" + token_)}};
    }

    const OpenFile file(path);
    const long long fileSize = file.regularFileSize();
    if (fileSize < 0)
        return false;
    BodySource body(BodyHead(fields, path, tessaport::mediaTypeOfFile(file.fd())), file.fd(),
                    static_cast<std::uint64_t>(fileSize), BodyTail());
    const std::uint64_t bodyLength = body.length();
    const int lastChunk = clampToInt(bodyLength / kChunkBytes);

    HttpRequest request;
    request.url = url;
    request.post = true;
    request.bodyLength = bodyLength;
    request.deadlineMs = config_.uploadDeadlineMs;
    request.headers = {"Content-Type:multipart/form-data;boundary=" + kBoundary};
    // Cancelling and a failed read both end the request as Aborted; this flag tells them apart.
    bool cancelSeen = false;
    std::uint64_t chunks = 0;
    std::uint64_t produced = 0;
    request.body = [&](char* buffer, std::size_t capacity) -> std::optional<std::size_t> {
        if (!MayWriteChunk()) {
            cancelSeen = true;
            return std::nullopt;
        }
        // The remaining length trims the last piece: for a body of 1330 bytes the pieces are 1024
        // and 306, given enough capacity.
        const std::size_t n = std::min<std::uint64_t>({kChunkBytes, capacity, bodyLength - produced});
        if (n == 0 || !body.next(buffer, n))
            return std::nullopt;
        produced += n;
        ++chunks;
        bytesSent_ += n;
        progress.SetCompletedText(CompletedText());
        progress.SetPosition(clampToInt(chunks));
        return n;
    };

    progress.SetRange(0, lastChunk);
    progress.SetPosition(1);
    const HttpResult answer = client_.Session().Perform(request);
    client_.NoteTransport(answer);
    if (answer.error != TransportError::None) {
        // Set just when the supplier met the request: a cancel raised after the last piece lets
        // this upload finish, and a following one would stop at its first piece.
        if (cancelSeen)
            cancelled_ = true;
        // When the whole body went out and just the answer failed, the position stays where the
        // last piece put it.
        if (cancelSeen || answer.bodySent < bodyLength)
            progress.SetPosition(0);
        return false;
    }
    progress.SetPosition(lastChunk);
    if (!client_.ReadAnswer(answer))
        return false;
    CXmlDocument document;
    // ReadAnswer keeps its parsed document to itself, so the text is parsed again here.
    if (!document.LoadXml(client_.GetAnswerText()))
        return false;
    if (const auto children = document.GetChildren()) {
        for (std::size_t i = 0; i < children->GetCount(); ++i) {
            if (const auto child = children->GetItem(i))
                photoIds_.push_back(child->GetText());
        }
    }
    return true;
}
