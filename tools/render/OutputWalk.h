#pragma once

#include <sys/stat.h>

#include <string>

#include "Descriptor.h"

// OUTPUT, found one name at a time from a folder already open (openat with
// O_NOFOLLOW), so that no name is looked up twice, no path is too long for
// the system, and every symbolic link met on the way is judged as the
// kernel judges it under fs.protected_symlinks, whatever the machine's
// setting: a link in a sticky folder anyone may write (such as /tmp) whose
// owner is neither the folder's owner nor this process is not followed,
// since another user may have planted it to have this process write where
// they may not.
struct FoundOutput {
    // The system's reason OUTPUT can't be found, or "".
    std::string reason;
    // The folder that holds the last name, and what it is.
    Descriptor folder;
    struct stat folderStatus { };
    // The folder's name, for messages: OUTPUT's own folder, or that of the
    // last link's text.
    std::string folderName;
    // The last name, in `folder`.
    std::string name;
    // What the name holds (O_PATH), unless it does not exist yet.
    Descriptor object;
    struct stat status { };
    // Whether the last link was one in /proc naming an open file (as
    // /dev/stdout does): `object` is that file, and it has no name to
    // replace.
    bool openFile = false;
};

FoundOutput FindOutput(const std::string& path);

// Whether `status`, in a folder of `folderStatus`, is one another user may
// have planted in a sticky folder that others may write: owned neither by
// the folder's owner nor by this process.
bool PlantedInStickyFolder(const struct stat& folderStatus, const struct stat& status, bool groupWritableToo);

// Whether OUTPUT is written straight to, not replaced: a device, FIFO or
// socket, or an open file named through /proc (/dev/stdout). Such an
// OUTPUT is named without an ending.
bool IsWrittenStraight(const std::string& path);
