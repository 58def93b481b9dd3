#pragma once
// The POSIX file calls of the zip code, with errno kept as the result.
#include <cstdint>
#include <optional>
#include <string>
#include <sys/stat.h>

namespace zip::Posix {

// 0 on success, else errno.
int Lstat(const std::string &path, struct stat &st);
int Stat(const std::string &path, struct stat &st);
int Symlink(const std::string &target, const std::string &linkPath);
int Chmod(const std::string &path, uint32_t mode);
int Unlink(const std::string &path);
// The whole target of a symbolic link, however long (its size comes from
// lstat); nullopt with err set when the path is no link or cannot be read.
std::optional<std::string> ReadLink(const std::string &path, int *err = nullptr);

} // namespace zip::Posix
