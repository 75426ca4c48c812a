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
