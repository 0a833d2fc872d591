// Picture decoding through the Windows Imaging Component (see
// picture_decoding.h): a decoder chosen by the file's content among those the
// system has, its first frame converted to 32-bit BGRA and turned into RGBA.
#include "picture_decoding.h"

#include <windows.h>
#include <wincodec.h>

#include <vector>

namespace {

// Debian's MinGW headers lack this interface of wincodec.h; its layout and
// identifier are Microsoft's.
MIDL_INTERFACE("3B16811B-6A43-4ec9-B713-3D5A0C13B940")
IWICBitmapSourceTransform : public IUnknown {
public:
    virtual HRESULT STDMETHODCALLTYPE CopyPixels(const WICRect* rect, UINT width, UINT height,
                                                 WICPixelFormatGUID* format, WICBitmapTransformOptions transform,
                                                 UINT stride, UINT bufferSize, BYTE* buffer) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetClosestSize(UINT* width, UINT* height) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetClosestPixelFormat(WICPixelFormatGUID* format) = 0;
    virtual HRESULT STDMETHODCALLTYPE DoesSupportTransform(WICBitmapTransformOptions transform, BOOL* supported) = 0;
};
const IID kIidBitmapSourceTransform = {0x3B16811B, 0x6A43, 0x4ec9, {0xB7, 0x13, 0x3D, 0x5A, 0x0C, 0x13, 0xB9, 0x40}};

template <class T>
struct ComPointer {
    T* p = nullptr;
    ~ComPointer() {
        if (p) p->Release();
    }
    T** out() { return &p; }
    T* operator->() const { return p; }
};

// The smallest size of the frame that its decoder can scale to while decoding
// and that still covers minWidth x minHeight; false when it scales to none.
bool reducedSize(IWICBitmapSourceTransform* transform, UINT width, UINT height, int minWidth, int minHeight,
                 UINT* outWidth, UINT* outHeight) {
    if (minWidth <= 0 || minHeight <= 0) return false;
    for (UINT divisor : {8u, 4u, 2u}) {
        UINT w = (width + divisor - 1) / divisor, h = (height + divisor - 1) / divisor;
        if (w < static_cast<UINT>(minWidth) || h < static_cast<UINT>(minHeight)) continue;
        if (FAILED(transform->GetClosestSize(&w, &h))) return false;
        if (w >= static_cast<UINT>(minWidth) && h >= static_cast<UINT>(minHeight) && w < width && h <= height) {
            *outWidth = w;
            *outHeight = h;
            return true;
        }
    }
    return false;
}

// The frame decoded at `width` x `height` by its own scaling, as a bitmap the
// format converter can take.
bool scaledSource(IWICImagingFactory* factory, IWICBitmapSourceTransform* transform, UINT width, UINT height,
                  IWICBitmap** bitmap) {
    WICPixelFormatGUID format = GUID_WICPixelFormat32bppBGRA;
    if (FAILED(transform->GetClosestPixelFormat(&format))) return false;
    ComPointer<IWICComponentInfo> info;
    ComPointer<IWICPixelFormatInfo> formatInfo;
    UINT bits = 0;
    if (FAILED(factory->CreateComponentInfo(format, info.out())) ||
        FAILED(info->QueryInterface(IID_IWICPixelFormatInfo, reinterpret_cast<void**>(formatInfo.out()))) ||
        FAILED(formatInfo->GetBitsPerPixel(&bits)) || bits == 0 || bits > 64)
        return false;
    const size_t stride = (static_cast<size_t>(width) * bits + 31) / 32 * 4;
    std::vector<uint8_t> pixels(stride * height);
    return SUCCEEDED(transform->CopyPixels(nullptr, width, height, &format, WICBitmapTransformRotate0,
                                           static_cast<UINT>(stride), static_cast<UINT>(pixels.size()),
                                           pixels.data())) &&
           SUCCEEDED(factory->CreateBitmapFromMemory(width, height, format, static_cast<UINT>(stride),
                                                     static_cast<UINT>(pixels.size()), pixels.data(), bitmap));
}

DecodeStatus decodeWithFactory(IWICImagingFactory* factory, const uint8_t* bytes, size_t size, int minWidth,
                               int minHeight, PicturePixels* out) {
    ComPointer<IWICStream> stream;
    if (FAILED(factory->CreateStream(stream.out())) ||
        FAILED(stream->InitializeFromMemory(const_cast<BYTE*>(bytes), static_cast<DWORD>(size))))
        return DecodeStatus::Damaged;
    ComPointer<IWICBitmapDecoder> decoder;
    if (FAILED(factory->CreateDecoderFromStream(stream.p, nullptr, WICDecodeMetadataCacheOnDemand, decoder.out())))
        return DecodeStatus::NotAPicture;
    ComPointer<IWICBitmapFrameDecode> frame;
    UINT width = 0, height = 0;
    if (FAILED(decoder->GetFrame(0, frame.out())) || FAILED(frame->GetSize(&width, &height)) || width == 0 ||
        height == 0 || width > 0x7FFFFFFF || height > 0x7FFFFFFF)
        return DecodeStatus::Damaged;
    if (static_cast<uint64_t>(width) * height > kMaxPicturePixels) return DecodeStatus::TooLarge;
    IWICBitmapSource* source = frame.p;
    ComPointer<IWICBitmapSourceTransform> transform;
    ComPointer<IWICBitmap> scaled;
    UINT reducedWidth = 0, reducedHeight = 0;
    const bool reduced =
        SUCCEEDED(frame->QueryInterface(kIidBitmapSourceTransform, reinterpret_cast<void**>(transform.out()))) &&
        reducedSize(transform.p, width, height, minWidth, minHeight, &reducedWidth, &reducedHeight);
    // Taken before the decoder allocates: it decodes when the pixels are copied.
    out->memory.reset(new MemoryBudget::Reservation(
        &pictureMemoryBudget(), reduced ? pictureDecodingBytes(reducedWidth, reducedHeight)
                                        : pictureDecodingBytes(width, height)));
    if (reduced && scaledSource(factory, transform.p, reducedWidth, reducedHeight, scaled.out())) {
        source = scaled.p;
        width = reducedWidth;
        height = reducedHeight;
    } else if (reduced) {
        // The decoder offered a size it then did not give: the whole picture, with its share.
        out->memory.reset();
        out->memory.reset(new MemoryBudget::Reservation(&pictureMemoryBudget(), pictureDecodingBytes(width, height)));
    }
    ComPointer<IWICFormatConverter> converter;
    if (FAILED(factory->CreateFormatConverter(converter.out())) ||
        FAILED(converter->Initialize(source, GUID_WICPixelFormat32bppBGRA, WICBitmapDitherTypeNone, nullptr, 0,
                                     WICBitmapPaletteTypeCustom)))
        return DecodeStatus::Damaged;
    const size_t stride = static_cast<size_t>(width) * 4;
    out->rgba.assign(stride * height, 0);
    if (FAILED(converter->CopyPixels(nullptr, static_cast<UINT>(stride), static_cast<UINT>(out->rgba.size()),
                                     out->rgba.data()))) {
        out->rgba.clear();
        return DecodeStatus::Damaged;
    }
    for (size_t i = 0; i < out->rgba.size(); i += 4) {
        uint8_t blue = out->rgba[i];
        out->rgba[i] = out->rgba[i + 2];
        out->rgba[i + 2] = blue;
    }
    out->width = static_cast<int>(width);
    out->height = static_cast<int>(height);
    return DecodeStatus::Ok;
}

}  // namespace

DecodeStatus decodePicturePixels(const uint8_t* bytes, size_t size, PicturePixels* out) {
    return decodePicturePixelsAtLeast(bytes, size, 0, 0, out);
}

DecodeStatus decodePicturePixelsAtLeast(const uint8_t* bytes, size_t size, int minWidth, int minHeight,
                                        PicturePixels* out) {
    *out = PicturePixels();
    if (size == 0) return DecodeStatus::NotAPicture;
    if (size > 0xFFFFFFFFu) return DecodeStatus::TooLarge;
    HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    DecodeStatus status = DecodeStatus::NotAPicture;
    {
        ComPointer<IWICImagingFactory> factory;
        if (SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                       reinterpret_cast<void**>(factory.out())))) {
            status = decodeWithFactory(factory.p, bytes, size, minWidth, minHeight, out);
        }
    }
    if (status != DecodeStatus::Ok) *out = PicturePixels();
    if (SUCCEEDED(com)) CoUninitialize();
    return status;
}
