/*
 * Builds what() as reason, then path: "file too large: a.csv".
 */
#include "common/file_access.h"

namespace tovane {

FileError::FileError(const std::string& path, const std::string& reason)
    : std::runtime_error(reason + ": " + path), path_(path) {}

}  // namespace tovane
