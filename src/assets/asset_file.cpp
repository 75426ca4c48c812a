// Opening an asset file: only a regular file (after following links) is read.
// A FIFO at an asset path would block the opening until a writer came, and a
// device such as /dev/zero or /dev/urandom never ends: the mixer reads a
// sound whole, and would grow without end.
#include <algorithm>
#include <iterator>
#include <string>

#include "game.h"

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#endif

#ifdef _WIN32

// SDL opens the file with CreateFile, which gives no folder, and for a device
// or a pipe (NUL, CON, \\.\pipe\...) opens without reading; the type of the
// opened handle tells a file on disk from them.
SDL_RWops* openRegularFile(const std::string& path) {
  SDL_RWops* stream = SDL_RWFromFile(path.c_str(), "rb");
  if (stream == nullptr) {
    SDL_SetError("Couldn't open %s", path.c_str());
    return nullptr;
  }
  if (stream->type == SDL_RWOPS_WINFILE &&
      GetFileType(static_cast<HANDLE>(stream->hidden.windowsio.h)) != FILE_TYPE_DISK) {
    SDL_RWclose(stream);
    SDL_SetError("Not a regular file: %s is a device or a pipe", path.c_str());
    return nullptr;
  }
  return stream;
}

#else

// The kinds of file that are not regular, as the refusal names them.
struct FileKind {
  mode_t type;  // of the S_IFMT bits
  const char* name;
};
const FileKind OTHER_KINDS[] = {
    {S_IFDIR, "a folder"},           {S_IFIFO, "a FIFO (a named pipe)"},
    {S_IFCHR, "a character device"}, {S_IFBLK, "a block device"},
    {S_IFSOCK, "a socket"},
};

static const char* kindName(mode_t mode) {
  for (const FileKind& kind : OTHER_KINDS) {
    if ((mode & S_IFMT) == kind.type) return kind.name;
  }
  return "of another kind";
}

// The file is opened without waiting (a FIFO with no writer would hold the
// opening for ever), and its kind is read from the open descriptor, so that
// what is checked is what is read. The descriptor then waits as usual.
SDL_RWops* openRegularFile(const std::string& path) {
  int descriptor = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) {
    SDL_SetError("Couldn't open %s", path.c_str());
    return nullptr;
  }
  struct stat info = {};
  if (fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(descriptor);
    SDL_SetError("Not a regular file: %s is %s", path.c_str(), kindName(info.st_mode));
    return nullptr;
  }
  int flags = fcntl(descriptor, F_GETFL);
  if (flags != -1) fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK);
  FILE* file = fdopen(descriptor, "rb");
  if (file == nullptr) {
    close(descriptor);
    SDL_SetError("Couldn't open %s", path.c_str());
    return nullptr;
  }
  SDL_RWops* stream = SDL_RWFromFP(file, SDL_TRUE);
  if (stream == nullptr) std::fclose(file);
  return stream;
}

#endif

SDL_RWops* openAssetFile(const std::string& path, int code, const char* step) {
  SDL_RWops* stream = openRegularFile(path);
  if (stream == nullptr) fatalFileError(code, step, path);
  return stream;
}

// ---------------------------------------------------------------------------
// Bounded reads for the decoders
// ---------------------------------------------------------------------------

// A decoder may read its file this many times over, and this many bytes
// more, while it loads: every decoder of the game's files reads a file once
// (a sound, decoded whole) or less (a music track reads its headers and its
// end, and the rest as it plays). Ogg Vorbis's opening, on a file that ends
// in a long run of bytes that are no Ogg page (zeros after the music), looks
// backwards for the last page one step at a time, reading from each step to
// the end again: 5 MB of zeros read 217 MB, 40 MB read 13.5 GB in 2.9 s,
// 200 MB more than a minute. Stopped here, such a file is refused at once.
constexpr Sint64 READ_PASSES = 2;
constexpr Sint64 READ_SLACK_BYTES = 1 << 20;

bool assetReadStopped = false;

// What a bounded stream reads from, how much more it may read (-1: no bound
// any more; the music, once loaded, reads on as it plays) and how much it
// could read at the start.
struct BoundedRead {
  SDL_RWops* file;
  Sint64 left;
  Sint64 most;
};

static BoundedRead* boundOf(SDL_RWops* stream) {
  return static_cast<BoundedRead*>(stream->hidden.unknown.data1);
}

static Sint64 boundedSize(SDL_RWops* stream) { return SDL_RWsize(boundOf(stream)->file); }

// Once the bound is reached a seek fails too: a decoder that looks for its
// data by seeking gives up at once instead of reading nothing for ever.
static Sint64 boundedSeek(SDL_RWops* stream, Sint64 offset, int whence) {
  BoundedRead* bound = boundOf(stream);
  if (bound->left == 0) {
    assetReadStopped = true;
    return SDL_SetError("Read past the bound");
  }
  return SDL_RWseek(bound->file, offset, whence);
}

static size_t boundedRead(SDL_RWops* stream, void* buffer, size_t size, size_t count) {
  BoundedRead* bound = boundOf(stream);
  if (bound->left < 0 || size == 0) return SDL_RWread(bound->file, buffer, size, count);
  size_t most = static_cast<size_t>(bound->left) / size;
  if (most == 0) {
    bound->left = 0;
    assetReadStopped = true;
    return 0;
  }
  size_t read = SDL_RWread(bound->file, buffer, size, std::min(count, most));
  bound->left -= static_cast<Sint64>(read * size);
  return read;
}

static size_t boundedWrite(SDL_RWops*, const void*, size_t, size_t) { return 0; }

static int boundedClose(SDL_RWops* stream) {
  BoundedRead* bound = boundOf(stream);
  int result = SDL_RWclose(bound->file);
  delete bound;
  SDL_FreeRW(stream);
  return result;
}

SDL_RWops* openBoundedAssetFile(const std::string& path, int code, const char* step,
                                Sint64 largestBytes) {
  SDL_RWops* file = openAssetFile(path, code, step);
  Sint64 size = SDL_RWsize(file);
  if (size > largestBytes) {
    SDL_RWclose(file);
    SDL_SetError("File too large: %s is %lld bytes, more than %lld", path.c_str(),
                 static_cast<long long>(size), static_cast<long long>(largestBytes));
    fatalFileError(code, step, path);
  }
  SDL_RWops* stream = SDL_AllocRW();
  if (stream == nullptr) fatalFileError(code, step, path);
  stream->type = SDL_RWOPS_UNKNOWN;
  stream->size = boundedSize;
  stream->seek = boundedSeek;
  stream->read = boundedRead;
  stream->write = boundedWrite;
  stream->close = boundedClose;
  Sint64 most = READ_PASSES * std::max<Sint64>(size, 0) + READ_SLACK_BYTES;
  stream->hidden.unknown.data1 = new BoundedRead{file, most, most};
  assetReadStopped = false;
  return stream;
}

void endReadBound(SDL_RWops* stream) { boundOf(stream)->left = -1; }

void rewindBoundedRead(SDL_RWops* stream) {
  BoundedRead* bound = boundOf(stream);
  bound->left = bound->most;
  SDL_RWseek(bound->file, 0, RW_SEEK_SET);
}

// ---------------------------------------------------------------------------
// A PNG's header
// ---------------------------------------------------------------------------

// A PNG file opens with its 8-byte signature and the IHDR chunk: a 4-byte
// length, "IHDR", then the width and the height as big-endian 32-bit numbers.
constexpr size_t PNG_HEADER_BYTES = 24;
const Uint8 PNG_SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

static Uint32 bigEndian32(const Uint8* bytes) {
  return (Uint32{bytes[0]} << 24) | (Uint32{bytes[1]} << 16) | (Uint32{bytes[2]} << 8) |
         Uint32{bytes[3]};
}

PngHeader readPngHeader(SDL_RWops* file) {
  Uint8 header[PNG_HEADER_BYTES] = {};
  size_t read = SDL_RWread(file, header, 1, PNG_HEADER_BYTES);
  SDL_RWseek(file, 0, RW_SEEK_SET);
  bool png = read == PNG_HEADER_BYTES &&
             std::equal(std::begin(PNG_SIGNATURE), std::end(PNG_SIGNATURE), header) &&
             std::equal(header + 12, header + 16, "IHDR");
  if (!png) return {false, 0, 0};
  return {true, bigEndian32(header + 16), bigEndian32(header + 20)};
}
