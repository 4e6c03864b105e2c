#pragma once
// A small, nearly full disk for the tests of what happens when a write runs
// out of space: a tmpfs of a few kilobytes mounted on a scratch folder in a
// mount namespace of the calling thread's own (so nothing outside the test
// sees it). Needs root (CI runs as root); otherwise available() is false and
// why() says so, and the test skips.
#include <QString>
#include <QTemporaryDir>

namespace tavrex::test {

class SmallDisk {
public:
    explicit SmallDisk(qint64 bytes);
    ~SmallDisk();
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;

    bool available() const { return m_mounted; }
    QString why() const { return m_why; }
    // The mounted folder, with a trailing '/'.
    QString path() const;

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
    QString m_why;
};

} // namespace tavrex::test
