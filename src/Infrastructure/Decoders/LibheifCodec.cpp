#include "Infrastructure/Decoders/LibheifCodec.h"

#include <libheif/heif.h>

#include <cmath>
#include <cstring>
#include <memory>

namespace {

struct ContextDeleter {
    void operator()(heif_context* context) const { heif_context_free(context); }
};
struct HandleDeleter {
    void operator()(heif_image_handle* handle) const { heif_image_handle_release(handle); }
};
struct ImageDeleter {
    void operator()(heif_image* image) const { heif_image_release(image); }
};
struct EncoderDeleter {
    void operator()(heif_encoder* encoder) const { heif_encoder_release(encoder); }
};

using Context = std::unique_ptr<heif_context, ContextDeleter>;
using Handle = std::unique_ptr<heif_image_handle, HandleDeleter>;
using Image = std::unique_ptr<heif_image, ImageDeleter>;
using Encoder = std::unique_ptr<heif_encoder, EncoderDeleter>;

struct OpenFile {
    Context context;
    Handle primary;
};

std::optional<OpenFile> open(const QString& path)
{
    Context context(heif_context_alloc());
    if (!context)
        return std::nullopt;
    const QByteArray encoded = path.toLocal8Bit();
    if (heif_context_read_from_file(context.get(), encoded.constData(), nullptr).code
        != heif_error_Ok)
        return std::nullopt;
    heif_image_handle* handle = nullptr;
    if (heif_context_get_primary_image_handle(context.get(), &handle).code != heif_error_Ok)
        return std::nullopt;
    return OpenFile{std::move(context), Handle(handle)};
}

heif_error appendBytes(heif_context*, const void* data, size_t size, void* userdata)
{
    static_cast<QByteArray*>(userdata)->append(static_cast<const char*>(data), qsizetype(size));
    return heif_error{heif_error_Ok, heif_suberror_Unspecified, "ok"};
}

} // namespace

namespace LibheifCodec {

bool isHeif(const QByteArray& head)
{
    if (head.size() < 12)
        return false;
    const heif_filetype_result result =
        heif_check_filetype(reinterpret_cast<const uint8_t*>(head.constData()), int(head.size()));
    return result == heif_filetype_yes_supported;
}

std::optional<Facts> facts(const QString& path)
{
    std::optional<OpenFile> file = open(path);
    if (!file)
        return std::nullopt;
    return Facts{heif_image_handle_get_width(file->primary.get()),
                 heif_image_handle_get_height(file->primary.get()),
                 std::max(1, heif_context_get_number_of_top_level_images(file->context.get()))};
}

QImage decode(const QString& path)
{
    std::optional<OpenFile> file = open(path);
    if (!file)
        return {};
    const bool alpha = heif_image_handle_has_alpha_channel(file->primary.get());
    heif_image* decoded = nullptr;
    if (heif_decode_image(file->primary.get(), &decoded, heif_colorspace_RGB,
                          alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB,
                          nullptr)
            .code
        != heif_error_Ok)
        return {};
    const Image image(decoded);
    const int width = heif_image_get_width(decoded, heif_channel_interleaved);
    const int height = heif_image_get_height(decoded, heif_channel_interleaved);
    int stride = 0;
    const uint8_t* plane =
        heif_image_get_plane_readonly(decoded, heif_channel_interleaved, &stride);
    if (!plane || width < 1 || height < 1)
        return {};
    QImage result(width, height, alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    const int rowBytes = width * (alpha ? 4 : 3);
    for (int y = 0; y < height; ++y)
        std::memcpy(result.scanLine(y), plane + qsizetype(y) * stride, size_t(rowBytes));
    return result.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
}

std::optional<QByteArray> encode(const QImage& source, double quality)
{
    Context context(heif_context_alloc());
    heif_encoder* rawEncoder = nullptr;
    if (!context
        || heif_context_get_encoder_for_format(context.get(), heif_compression_HEVC, &rawEncoder)
                   .code
               != heif_error_Ok)
        return std::nullopt;
    const Encoder encoder(rawEncoder);
    heif_encoder_set_lossy_quality(rawEncoder,
                                   int(std::lround(std::clamp(quality, 0.0, 1.0) * 100)));

    const bool alpha = source.hasAlphaChannel();
    const QImage pixels =
        source.convertToFormat(alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    heif_image* rawImage = nullptr;
    if (heif_image_create(pixels.width(), pixels.height(), heif_colorspace_RGB,
                          alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB,
                          &rawImage)
            .code
        != heif_error_Ok)
        return std::nullopt;
    const Image image(rawImage);
    if (heif_image_add_plane(rawImage, heif_channel_interleaved, pixels.width(), pixels.height(), 8)
            .code
        != heif_error_Ok)
        return std::nullopt;
    int stride = 0;
    uint8_t* plane = heif_image_get_plane(rawImage, heif_channel_interleaved, &stride);
    const int rowBytes = pixels.width() * (alpha ? 4 : 3);
    for (int y = 0; y < pixels.height(); ++y)
        std::memcpy(plane + qsizetype(y) * stride, pixels.constScanLine(y), size_t(rowBytes));

    if (heif_context_encode_image(context.get(), rawImage, rawEncoder, nullptr, nullptr).code
        != heif_error_Ok)
        return std::nullopt;
    QByteArray bytes;
    heif_writer writer{1, appendBytes};
    if (heif_context_write(context.get(), &writer, &bytes).code != heif_error_Ok)
        return std::nullopt;
    return bytes;
}

bool canEncode()
{
    return heif_have_encoder_for_format(heif_compression_HEVC);
}

} // namespace LibheifCodec
