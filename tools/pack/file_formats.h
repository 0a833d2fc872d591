// What a picture or media file is, judged by its first bytes (never by its
// name), and the fix-up that lets the player name every MP3 file as one.
// Portable.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

enum class PictureFormat { Unknown, Jpeg, Gif, Png };
enum class MediaFormat { Unknown, Mp3, Wav, Avi, Wmv, Mpeg };

PictureFormat pictureFormat(const uint8_t* bytes, size_t size);
MediaFormat mediaFormat(const uint8_t* bytes, size_t size);

// Lower-case file extensions without the dot: "jpg", "gif", "png"; "mp3", "wav",
// "avi", "wmv", "mpg"; "bin" for Unknown.
const char* pictureExtension(PictureFormat format);
const char* mediaExtension(MediaFormat format);
// Their media types for the web: "image/jpeg" ..., "audio/mpeg", "audio/wav",
// "video/x-msvideo", "video/x-ms-wmv", "video/mpeg"; "application/octet-stream" for Unknown.
const char* pictureMediaType(PictureFormat format);
const char* mediaMediaType(MediaFormat format);

// The player names a media file by its first bytes and knows an MP3 file only by
// a leading ID3 tag or the frame header FF F3; other MP3 files (the usual FF FB
// ones) would be written out under an extension no player opens. Returns true
// and puts a minimal ID3v2.3 tag in front of such a file; false (bytes
// untouched) when the file needs none.
bool addId3TagIfNeeded(std::vector<uint8_t>* mp3);
