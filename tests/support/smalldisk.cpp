/*
 * Mounts a size-limited tmpfs over a temporary folder inside a private mount namespace. Each
 * failed step stores its reason in m_why and leaves m_mounted false, and only a successful mount
 * is undone by the destructor.
 */
#include "support/smalldisk.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace tavrex::test {

SmallDisk::SmallDisk(qint64 bytes)
{
    // The root check comes first, so an unprivileged run gets a clear reason instead of an unshare
    // error.
    if (::geteuid() != 0) {
        m_why = QStringLiteral("mounting a small tmpfs needs root");
        return;
    }
    // The mount stays in this thread's own namespace; the test's child
    // processes (started from this thread) inherit it.
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        m_why = QStringLiteral("no private mount namespace: ") + QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    // Example: bytes 4096 gives "size=4096,mode=0755".
    const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0755";
    if (::mount("tavrex-test", QFile::encodeName(m_dir.path()).constData(), "tmpfs", 0, options.constData()) != 0) {
        m_why = QStringLiteral("cannot mount a tmpfs: ") + QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    m_mounted = true;
}

SmallDisk::~SmallDisk()
{
    // MNT_DETACH unmounts even while files are open. It runs before m_dir is destroyed and removes
    // the folder.
    if (m_mounted)
        ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
}

QString SmallDisk::path() const
{
    return m_dir.path() + QLatin1Char('/');
}

} // namespace tavrex::test
