#pragma once

// What the reports keep beside the program: their folders and the logos they draw.
inline constexpr char kPdfReportsFolder[] = "PdfReports";
inline constexpr char kXmlReportsFolder[] = "XmlReports";
inline constexpr char kProductLogoFile[] = "ORB-LB-Logo 300x52.bmp";
inline constexpr int kProductLogoWidth = 300;
inline constexpr int kProductLogoHeight = 52;
inline constexpr char kMakerLogoFile[] = "NVLogo200x79.bmp";
inline constexpr int kMakerLogoWidth = 200;
inline constexpr int kMakerLogoHeight = 79;
