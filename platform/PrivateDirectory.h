// SPDX-License-Identifier: MIT
// A directory held by its descriptor, checked to be the user's own and closed to everyone else.
#pragma once

#include <QString>

// Files are put into such a directory, checked and handed to other programs by name. No other
// user (root aside) may add, rename or remove a name in it, nor make its path lead elsewhere, so
// a name below it that was checked through the descriptor is what another program opens by
// that path.
//
// Open checks, on the opened descriptor and after links: a directory, owned by the user, that
// group and others cannot write. Then its own path, read back from the descriptor (no link in
// it), must lead to that same directory through directories each owned by root or the user,
// none writable by group or others unless sticky: otherwise someone could rename the directory
// away and put one of their own in its place.
class PrivateDirectory {
public:
    // Not a directory: IsValid() is false.
    PrivateDirectory() = default;
    ~PrivateDirectory();
    PrivateDirectory(PrivateDirectory&& other) noexcept;
    PrivateDirectory& operator=(PrivateDirectory&& other) noexcept;
    PrivateDirectory(const PrivateDirectory&) = delete;
    PrivateDirectory& operator=(const PrivateDirectory&) = delete;

    // Opens path (links followed) and checks it as above; invalid when it is missing or fails.
    static PrivateDirectory Open(const QString& path);

    bool IsValid() const { return fd_ >= 0; }
    // The descriptor, owned by this object; -1 when invalid.
    int Fd() const { return fd_; }
    // The directory's own absolute path, with no link in it.
    QString Path() const { return path_; }
    // A path that leads to the held directory from this process only, whatever happens to its
    // name: "/proc/self/fd/N".
    QString HeldPath() const;
    // Path() + '/' + name.
    QString FilePath(const QString& name) const;

private:
    int fd_ = -1;
    QString path_;
};
