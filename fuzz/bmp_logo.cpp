// A logo file beside the program, as the system report draws it: any bytes a folder may hold.
#include "fuzz/fuzz_support.h"
#include "reports/pdf_doc.h"
#include "reports/report_folders.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static ScratchFile file("logo");
    const std::string& path = file.Write(data, size);
    PdfDoc doc;
    doc.Image(path, kMakerLogoWidth, kMakerLogoHeight, 170, 22, 30);
    doc.Image(path, kProductLogoWidth, kProductLogoHeight, 120, 2, 80);
    return 0;
}
