#include "Shared/MermaidReading/MermaidBitmap.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <mutex>
#include <utility>

namespace {

// Below this the ordinary allocator and a clear are as quick.
constexpr qsizetype mappedBytes = 4 << 20;
constexpr std::uintptr_t hugePage = 2 << 20;

struct Mapping {
    void *base;
    size_t length;

    // The huge-page-aligned start of the pixels and the room from there.
    uchar *data() const
    {
        return reinterpret_cast<uchar *>((reinterpret_cast<std::uintptr_t>(base) + hugePage - 1) & ~(hugePage - 1));
    }
    size_t room() const { return length - size_t(data() - static_cast<uchar *>(base)); }
};

// The mapping of the last large bitmap let go, kept for the next one. Memory the system hands out
// afresh costs a page fault and a clear per page, which for a picture of a hundred megabytes took
// longer than painting it; memory still mapped is cleared at the speed of a memset. The kept
// mapping is marked free to the system, which takes its pages back under pressure instead of
// swapping them, so keeping it costs nothing that is needed elsewhere.
class Spare {
public:
    static Spare &shared()
    {
        // Never destroyed: images may be released during exit, after statics are gone.
        static Spare *const spare = new Spare;
        return *spare;
    }

    // The kept mapping when it holds `bytes` without being more than twice as large (a small
    // picture should not pin a huge one's memory); otherwise none.
    Mapping *take(size_t bytes)
    {
        const std::lock_guard lock(m_mutex);
        if (!m_kept || m_kept->room() < bytes || m_kept->room() / 2 > bytes)
            return nullptr;
        return std::exchange(m_kept, nullptr);
    }

    void keep(Mapping *mapping)
    {
        madvise(mapping->data(), mapping->room(), MADV_FREE);
        Mapping *dropped = nullptr;
        {
            const std::lock_guard lock(m_mutex);
            dropped = std::exchange(m_kept, mapping);
        }
        if (dropped)
            release(dropped);
    }

    static void release(Mapping *mapping)
    {
        munmap(mapping->base, mapping->length);
        delete mapping;
    }

private:
    std::mutex m_mutex;
    Mapping *m_kept = nullptr;
};

void letGo(void *info)
{
    Spare::shared().keep(static_cast<Mapping *>(info));
}

Mapping *freshMapping(size_t bytes)
{
    // Room to start on a huge-page boundary, so that every whole huge page can be one.
    const size_t length = bytes + hugePage;
    void *base = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (base == MAP_FAILED)
        return nullptr;
    auto *mapping = new Mapping{base, length};
    madvise(mapping->data(), bytes, MADV_HUGEPAGE);
    return mapping;
}

} // namespace

QImage MermaidBitmap::cleared(QSize pixels)
{
    bool dirty = false;
    QImage image = taken(pixels, dirty);
    if (dirty)
        std::memset(image.bits(), 0, size_t(image.sizeInBytes()));
    return image;
}

QImage MermaidBitmap::taken(QSize pixels, bool &dirty)
{
    dirty = false;
    const QImage::Format format = QImage::Format_ARGB32_Premultiplied;
    if (pixels.isEmpty())
        return {};
    const qsizetype bytesPerLine = qsizetype(pixels.width()) * 4;
    const qsizetype bytes = bytesPerLine * pixels.height();
    if (bytes >= mappedBytes && bytesPerLine <= std::numeric_limits<int>::max()) {
        Mapping *mapping = Spare::shared().take(size_t(bytes));
        // Pages of a kept mapping the system took back read as zero, the others hold the last picture.
        const bool reused = mapping;
        if (!mapping)
            mapping = freshMapping(size_t(bytes));
        if (mapping) {
            QImage image(mapping->data(), pixels.width(), pixels.height(), qsizetype(bytesPerLine), format, &letGo,
                         mapping);
            if (!image.isNull()) {
                dirty = reused;
                return image;
            }
            Spare::release(mapping);
        }
    }
    QImage image(pixels, format);
    if (!image.isNull())
        image.fill(Qt::transparent);
    return image;
}
