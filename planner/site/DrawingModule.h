#pragma once

// The drawings module's entry points, shared by the module
// (DrawingModule.cpp, built as focimo_drawings) and its loader: SVG and PDF
// are read, and SVG written, through Qt Svg and Qt Pdf, which the module
// alone links, so that the program does not load them at every start but
// on the first drawing of the kind. Nothing of those libraries is named
// here.

class QByteArray;
class QIODevice;
class QImage;
class QPainter;
class QSize;
class QString;

namespace planner {

constexpr const char* DrawingModuleName = "focimo_drawings";

enum class DrawingKind {
    Svg = 0,
    Pdf = 1
};

// Draws an SVG drawing, or page (from 1) of a PDF, into *image at most
// maxSide pixels on its longer side, and says how many of its own units
// (the SVG's view box, the PDF's points) a pixel spans and how many pages
// the drawing has. False with the reason (to follow the file's name) in
// *error.
using DrawingModuleDecode = bool (*)(const QByteArray* bytes, int kind, int page, int maxSide, QImage* image,
                                     double* unitsPerPixel, int* pageCount, QString* error);
// Writes an SVG of size to device, painted by paint(painter, context).
using DrawingModulePaint = void (*)(QPainter* painter, void* context);
using DrawingModuleWriteSvg = bool (*)(QIODevice* device, const QSize* size, const QString* title,
                                       DrawingModulePaint paint, void* context);

constexpr const char* DrawingModuleDecodeName = "focimo_decode_drawing_page";
constexpr const char* DrawingModuleWriteSvgName = "focimo_write_svg";

struct DrawingModuleEntries {
    DrawingModuleDecode Decode = nullptr;
    DrawingModuleWriteSvg WriteSvg = nullptr;
};

// The module, loaded on first use from beside the program or from
// ../lib/focimo/modules, and kept; null with the reason in *why when it cannot be.
const DrawingModuleEntries* LoadDrawingModule(QString* why = nullptr);

} // namespace planner
