// Picture decoding through the Windows Imaging Component (see
// picture_decoding.h): a decoder chosen by the file's content among those the
// system has, its first frame converted to 32-bit BGRA and turned into RGBA.
#include "picture_decoding.h"

#include <windows.h>
#include <wincodec.h>

namespace {

template <class T>
struct ComPointer {
    T* p = nullptr;
    ~ComPointer() {
        if (p) p->Release();
    }
    T** out() { return &p; }
    T* operator->() const { return p; }
};

DecodeStatus decodeWithFactory(IWICImagingFactory* factory, const uint8_t* bytes, size_t size, PicturePixels* out) {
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
    ComPointer<IWICFormatConverter> converter;
    if (FAILED(factory->CreateFormatConverter(converter.out())) ||
        FAILED(converter->Initialize(frame.p, GUID_WICPixelFormat32bppBGRA, WICBitmapDitherTypeNone, nullptr, 0,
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
    *out = PicturePixels();
    if (size == 0) return DecodeStatus::NotAPicture;
    if (size > 0xFFFFFFFFu) return DecodeStatus::TooLarge;
    HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    DecodeStatus status = DecodeStatus::NotAPicture;
    {
        ComPointer<IWICImagingFactory> factory;
        if (SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                       reinterpret_cast<void**>(factory.out())))) {
            status = decodeWithFactory(factory.p, bytes, size, out);
        }
    }
    if (status != DecodeStatus::Ok) *out = PicturePixels();
    if (SUCCEEDED(com)) CoUninitialize();
    return status;
}
