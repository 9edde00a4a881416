#include "Shared/MermaidReading/MermaidBitmap.h"

#include <sys/mman.h>

#include <cstdint>
#include <limits>

namespace {

// Below this the ordinary allocator and a clear are as quick.
constexpr qsizetype mappedBytes = 4 << 20;
constexpr std::uintptr_t hugePage = 2 << 20;

struct Mapping {
    void *base;
    size_t length;
};

void unmap(void *info)
{
    const auto *mapping = static_cast<Mapping *>(info);
    munmap(mapping->base, mapping->length);
    delete mapping;
}

} // namespace

QImage MermaidBitmap::cleared(QSize pixels)
{
    const QImage::Format format = QImage::Format_ARGB32_Premultiplied;
    if (pixels.isEmpty())
        return {};
    const qsizetype bytesPerLine = qsizetype(pixels.width()) * 4;
    const qsizetype bytes = bytesPerLine * pixels.height();
    if (bytes >= mappedBytes && bytesPerLine <= std::numeric_limits<int>::max()) {
        // Room to start on a huge-page boundary, so that every whole huge page can be one.
        const size_t length = size_t(bytes) + hugePage;
        void *base = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (base != MAP_FAILED) {
            const std::uintptr_t start = (reinterpret_cast<std::uintptr_t>(base) + hugePage - 1) & ~(hugePage - 1);
            auto *data = reinterpret_cast<uchar *>(start);
            madvise(data, size_t(bytes), MADV_HUGEPAGE);
            auto *mapping = new Mapping{base, length};
            QImage image(data, pixels.width(), pixels.height(), qsizetype(bytesPerLine), format, &unmap, mapping);
            if (!image.isNull())
                return image;
            unmap(mapping);
        }
    }
    QImage image(pixels, format);
    if (!image.isNull())
        image.fill(Qt::transparent);
    return image;
}
