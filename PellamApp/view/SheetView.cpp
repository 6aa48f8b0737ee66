#include "SheetView.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <utility>

#include <QIcon>
#include <QPainter>
#include <QPainterPath>

#include "Keycap.h"
#include "KeycapRow.h"
#include "L10n.h"
#include "ModifierCaps.h"
#include "Sheet.h"
#include "SheetSymbol.h"
#include "lume/Lume.h"
#include "lume/LumeColor.h"
#include "lume/LumeFont.h"
#include "lume/PanelEdge.h"
#include "lume/VisualEffect.h"

namespace pellam {

namespace {

using Weight = LumeFont::Weight;

constexpr double padding = 28;
constexpr double stackSpacing = 16;
constexpr double cornerRadius = 24;
constexpr double scrim = 0.78;

constexpr double headerHeight = 30;
constexpr double headerSpacing = 12;
constexpr double nameSpacerMinimum = 24;
constexpr double iconSide = 24;

constexpr double bandHeight = 42;
constexpr double bandSpacing = 7;
constexpr std::size_t maxChips = 4;
constexpr double chipSpacing = 7;
constexpr double chipHorizontalPadding = 10;
constexpr double chipVerticalPadding = 6;
constexpr double chipCorner = 11;
// What a chip adds to its title and caps, as estimated before anything is measured: its paddings and
// the count's width and spacing.
constexpr double chipEstimateExtra = 26 + 20 + 14;
constexpr double chipCharacterWidth = 0.56; // of the title size

constexpr double columnSpacing = 26;
constexpr double headingSpacing = 7;
constexpr double headingBottomPadding = 2;
constexpr double rowSpacing = 6;
constexpr double checkColumnWidth = 9;
constexpr double rowSpacerMinimum = 6;

constexpr double footerHeight = 8;
constexpr double footerSpacing = 6;
constexpr double spinnerSide = 11;

constexpr double captionSize = 9.5;
constexpr double captionTracking = 0.9;

std::string joined(const std::vector<std::string>& parts, std::size_t count, const std::string& separator) {
    std::string out;
    for (std::size_t i = 0; i < std::min(count, parts.size()); ++i) {
        if (i > 0)
            out += separator;
        out += parts[i];
    }
    return out;
}

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

std::string localized(const char* pattern, std::vector<std::string> arguments) {
    return L10n::string(LocalizedText(pattern, std::move(arguments)));
}

// None when the icon cannot be drawn at the header's size, so no room is kept for it.
QIcon drawable(QIcon icon) {
    if (icon.isNull() || icon.pixmap(QSize(24, 24)).isNull())
        return {};
    return icon;
}

// The icon named by a path or a theme name; none when it cannot be drawn, so no room is kept for it.
QIcon iconFor(const std::optional<std::string>& icon) {
    if (!icon || icon->empty())
        return {};
    QString name = qs(*icon);
    if (name.startsWith(QLatin1Char('/')))
        return drawable(QIcon(name));
    // Entries often give a theme name with its file's extension; the desktop looks the name up without it.
    for (const auto* extension : {".png", ".svg", ".xpm"}) {
        if (name.endsWith(QLatin1String(extension))) {
            name.chop(4);
            break;
        }
    }
    return drawable(QIcon::fromTheme(name));
}

} // namespace

// The sheet as a list of things to draw, measured and placed once.
struct SheetView::Layout {
    struct FontKey {
        double size;
        Weight weight;
        double tracking;
    };
    struct Text {
        QPointF baseline;
        LumeFont::Shaped text;
        std::size_t font;
        QColor color;
    };
    // One kind of cap: a label on a face of some width, plain or dimmed.
    struct CapLook {
        LumeFont::Shaped label;
        double width;
        bool dimmed;
    };
    struct Cap {
        QRectF frame;
        std::size_t look;
    };
    struct Symbol {
        SheetSymbol::Kind kind;
        QRectF box;
        QColor color;
    };

    std::vector<FontKey> fontKeys;
    std::vector<LumeFont> fonts;
    std::vector<Text> texts;
    std::vector<CapLook> capLooks;
    std::vector<Cap> caps;
    std::size_t capFont = 0;
    SheetDensity capDensity;
    std::vector<Symbol> symbols;
    std::vector<QRectF> chips;
    std::vector<QRectF> rules;
    QIcon icon;
    QRectF iconFrame;
    QSizeF size;

    std::size_t font(double size, Weight weight, double tracking = 0) {
        for (std::size_t i = 0; i < fontKeys.size(); ++i) {
            if (fontKeys[i].size == size && fontKeys[i].weight == weight && fontKeys[i].tracking == tracking)
                return i;
        }
        fontKeys.push_back({size, weight, tracking});
        fonts.emplace_back(size, weight, tracking);
        return fonts.size() - 1;
    }

    double height(std::size_t f) const { return fonts[f].height(); }

    // One line in font `f`, cut at the end with an ellipsis when it is wider than `maxWidth` (if given).
    LumeFont::Shaped shape(std::size_t f, const QString& text, double maxWidth = -1) const {
        const LumeFont& font = fonts[f];
        LumeFont::Shaped shaped = font.shape(text);
        if (maxWidth >= 0 && shaped.width > maxWidth)
            shaped = font.shape(font.elided(text, maxWidth));
        return shaped;
    }

    // Places a line with its line box centred on `middle`; returns its width.
    double put(std::size_t f, LumeFont::Shaped text, double x, double middle, const Color& color) {
        const LumeFont& font = fonts[f];
        const double width = text.width;
        texts.push_back(
            {QPointF(x, middle + (font.ascent() - font.descent()) / 2), std::move(text), f, toQColor(color)});
        return width;
    }

    double textAt(std::size_t f, const QString& text, double x, double middle, const Color& color,
                  double maxWidth = -1) {
        return put(f, shape(f, text, maxWidth), x, middle, color);
    }

    void symbolAt(SheetSymbol::Kind kind, QSizeF size, double x, double middle, const Color& color) {
        symbols.push_back({kind, QRectF(QPointF(x, middle - size.height() / 2), size), toQColor(color)});
    }

    void paintCaps(QPainter& painter) const;

    class CapSetter;
};

// Measures and places the caps of key combinations, remembering each label's width.
class SheetView::Layout::CapSetter {
public:
    CapSetter(Layout& layout, const SheetDensity& density)
        : layout_(layout), density_(density), caps_(ModifierCaps::current()) {
        layout_.capDensity = density;
        layout_.capFont = layout_.font(density.capFontSize, Weight::semibold);
    }

    struct Row {
        std::vector<std::size_t> labels; // indices into the measured labels
        std::vector<double> widths;      // of the caps
        double width = 0;
    };

    Row measure(const KeyCombo& combo) {
        Row row;
        for (const std::string& label : caps_.labels(combo)) {
            auto found = indices_.find(label);
            if (found == indices_.end()) {
                const QString text = qs(label);
                LumeFont::Shaped shaped = layout_.fonts[layout_.capFont].shape(text);
                const double capWidth = Keycap::sizeFor(text, shaped.width, density_).width();
                measured_.push_back({std::move(shaped), capWidth, {}});
                found = indices_.emplace(label, measured_.size() - 1).first;
            }
            const Measured& cap = measured_[found->second];
            if (!row.labels.empty())
                row.width += capSpacing;
            row.labels.push_back(found->second);
            row.widths.push_back(cap.capWidth);
            row.width += cap.capWidth;
        }
        return row;
    }

    void place(const Row& row, double x, double middle, bool dimmed) {
        const double top = middle - density_.capHeight / 2;
        for (std::size_t i = 0; i < row.labels.size(); ++i) {
            Measured& cap = measured_[row.labels[i]];
            std::optional<std::size_t>& look = cap.looks[dimmed ? 1 : 0];
            if (!look) {
                layout_.capLooks.push_back({cap.shaped, cap.capWidth, dimmed});
                look = layout_.capLooks.size() - 1;
            }
            layout_.caps.push_back({QRectF(x, top, row.widths[i], density_.capHeight), *look});
            x += row.widths[i] + capSpacing;
        }
    }

private:
    static constexpr double capSpacing = 3;

    Layout& layout_;
    SheetDensity density_;
    ModifierCaps caps_;
    struct Measured {
        LumeFont::Shaped shaped;
        double capWidth;
        std::array<std::optional<std::size_t>, 2> looks; // plain and dimmed, once used
    };
    std::vector<Measured> measured_;
    std::map<std::string, std::size_t> indices_;
};

// Caps come in few kinds, so each kind is drawn once, at the device's resolution, and then copied to
// every place it appears in whole device pixels.
void SheetView::Layout::paintCaps(QPainter& painter) const {
    const QTransform device = painter.deviceTransform();
    const bool copyable =
        device.type() <= QTransform::TxScale && device.m11() == device.m22() && device.m11() > 0;
    if (!copyable) {
        // Rotated or skewed: draw every cap in place.
        const LumeFont& font = fonts[capFont];
        for (const Cap& cap : caps) {
            const CapLook& look = capLooks[cap.look];
            Keycap::drawFace(painter, cap.frame, look.dimmed, capDensity);
            painter.setPen(toQColor(Keycap::labelColor(look.dimmed)));
            font.enter(painter);
            font.drawAt(painter, Keycap::labelOrigin(cap.frame, look.label.width, font), look.label);
            LumeFont::leave(painter);
        }
        return;
    }

    const double scale = device.m11();
    std::vector<QImage> images(capLooks.size());
    painter.save();
    // Undo every transform but the device's own pixel ratio, so copies land on whole pixels.
    const QPaintDevice* target = painter.device();
    const double ratio = target ? target->devicePixelRatioF() : 1;
    painter.setWorldTransform(QTransform::fromScale(1 / ratio, 1 / ratio));
    for (const Cap& cap : caps) {
        QImage& image = images[cap.look];
        if (image.isNull()) {
            const CapLook& look = capLooks[cap.look];
            const QRectF frame(QPointF(0, 0), cap.frame.size());
            image = QImage(static_cast<int>(std::ceil(frame.width() * scale)) + 1,
                           static_cast<int>(std::ceil(frame.height() * scale)) + 1,
                           QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter face(&image);
            face.setRenderHint(QPainter::Antialiasing, true);
            face.scale(scale, scale);
            Keycap::drawFace(face, frame, look.dimmed, capDensity);
            face.setPen(toQColor(Keycap::labelColor(look.dimmed)));
            const LumeFont& font = fonts[capFont];
            font.enter(face);
            font.drawAt(face, Keycap::labelOrigin(frame, look.label.width, font), look.label);
            LumeFont::leave(face);
        }
        const QPointF at = device.map(cap.frame.topLeft());
        painter.drawImage(
            QPoint(static_cast<int>(std::lround(at.x())), static_cast<int>(std::lround(at.y()))), image);
    }
    painter.restore();
}

SheetView::SheetView(SheetData data) : data_(std::move(data)), layout_(std::make_unique<Layout>()) {
    const bool hasBand = !data_.forYou.empty();
    plan_ = SheetLayout::plan(data_.sections, data_.available,
                              hasBand ? SheetLayout::chromeWithBand : SheetLayout::chromeWithoutBand);
    Layout& layout = *layout_;
    const SheetDensity& density = plan_.density;
    Layout::CapSetter caps(layout, density);
    const double width = plan_.width;
    const double innerRight = width - padding;
    double y = padding;

    // Header: icon and name on the left; the learned count and the number of shortcuts on the right.
    {
        const double middle = y + headerHeight / 2;
        double x = padding;
        layout.icon = iconFor(data_.icon);
        if (!layout.icon.isNull()) {
            layout.iconFrame = QRectF(x, middle - iconSide / 2, iconSide, iconSide);
            x += iconSide + headerSpacing;
        }
        std::int64_t total = 0;
        for (const auto& section : data_.sections)
            total += static_cast<std::int64_t>(section.second.size());
        double right = innerRight;
        if (!data_.frontUnknown) {
            const std::size_t numberFont = layout.font(11.5, Weight::semibold);
            const std::size_t wordFont = layout.font(11.5, Weight::regular);
            // The word follows the number, so it takes the number's form ("1 shortcut").
            auto word =
                layout.shape(wordFont, qs(L10n::string(LocalizedText::counted("shortcuts", total, {}))));
            right -= word.width;
            layout.put(wordFont, std::move(word), right, middle, Sheet::inkDim);
            auto number = layout.shape(numberFont, QString::number(total));
            right -= 3 + number.width;
            layout.put(numberFont, std::move(number), right, middle, Sheet::inkSoft);
        }

        if (const std::int64_t learned = data_.learnedHere(); learned >= 1) {
            const std::size_t learnedFont = layout.font(11.5, Weight::medium);
            auto text = layout.shape(
                learnedFont,
                qs(L10n::string(LocalizedText::counted("%lld learned", learned, {std::to_string(learned)}))));
            right -= headerSpacing + text.width;
            layout.put(learnedFont, std::move(text), right, middle, Sheet::inkSoft);
            const QSizeF mark = SheetSymbol::size(SheetSymbol::Kind::checkmarkCircleFill, 10);
            right -= 4 + mark.width();
            layout.symbolAt(SheetSymbol::Kind::checkmarkCircleFill, mark, right, middle,
                            Lume::success.resolved(true));
        }
        const double nameRoom = right - headerSpacing - nameSpacerMinimum - headerSpacing - x;
        layout.textAt(layout.font(16.5, Weight::semibold), qs(data_.appName), x, middle, Sheet::ink,
                      std::max(nameRoom, 0.0));
        y += headerHeight + stackSpacing;
    }

    // Band: the caption, then one chip per command the user keeps clicking.
    if (hasBand) {
        const std::size_t captionFont = layout.font(captionSize, Weight::bold, captionTracking);
        const std::size_t titleFont = layout.font(12.5, Weight::medium);
        const std::size_t countFont = layout.font(11, Weight::semibold);
        const std::size_t count = chipCount(data_, plan_);

        struct Chip {
            QString title;
            std::optional<Layout::CapSetter::Row> caps;
            LumeFont::Shaped count;
            double height;
        };
        std::vector<Chip> chips;
        double rowHeight = 0;
        for (std::size_t i = 0; i < count; ++i) {
            const auto& entry = data_.forYou[i];
            Chip chip{qs(entry.row.title), std::nullopt,
                      layout.shape(countFont, qs(localized("\u00D7%lld", {std::to_string(entry.count)}))), 0};
            double content = std::max(layout.height(titleFont), layout.height(countFont));
            if (!entry.row.combos.empty()) {
                chip.caps = caps.measure(entry.row.combos.front());
                content = std::max(content, density.capHeight);
            }
            chip.height = content + 2 * chipVerticalPadding;
            rowHeight = std::max(rowHeight, chip.height);
            chips.push_back(std::move(chip));
        }

        // The band's content is centred in its fixed height, and may reach beyond it.
        const double contentHeight = layout.height(captionFont) + bandSpacing + rowHeight;
        const double top = y + (bandHeight - contentHeight) / 2;
        layout.textAt(captionFont, qs(L10n::string(LocalizedText("YOU'VE BEEN CLICKING THESE"))), padding,
                      top + layout.height(captionFont) / 2, Sheet::heading);
        const double middle = top + layout.height(captionFont) + bandSpacing + rowHeight / 2;
        double x = padding;
        for (const Chip& chip : chips) {
            // The chips were chosen by estimate; a title that still does not fit is shortened.
            const double fixed = 2 * chipHorizontalPadding +
                                 (chip.caps ? chip.caps->width + chipSpacing : 0) + chipSpacing +
                                 chip.count.width;
            const double titleRoom = innerRight - x - fixed;
            if (titleRoom <= 0)
                break;
            const double left = x;
            x += chipHorizontalPadding;
            x += layout.textAt(titleFont, chip.title, x, middle, Sheet::ink, titleRoom) + chipSpacing;
            if (chip.caps) {
                caps.place(*chip.caps, x, middle, false);
                x += chip.caps->width + chipSpacing;
            }
            x += layout.put(countFont, chip.count, x, middle, Sheet::inkDim) + chipHorizontalPadding;
            layout.chips.push_back(QRectF(left, middle - chip.height / 2, x - left, chip.height));
            x += chipSpacing;
        }
        y += bandHeight + stackSpacing;
    }

    // Columns of sections: a heading with a rule, then one row per command.
    {
        const std::size_t headingFont = layout.font(captionSize, Weight::bold, captionTracking);
        const std::size_t titleFont = layout.font(density.titleSize, Weight::regular);
        const double columnWidth = plan_.columnWidth;
        for (std::size_t c = 0; c < plan_.columns.size(); ++c) {
            const double left = padding + static_cast<double>(c) * (columnWidth + columnSpacing);
            const double right = left + columnWidth;
            double top = y;
            bool first = true;
            for (const std::size_t index : plan_.columns[c]) {
                const auto& [menu, rows] = data_.sections[index];
                if (!first)
                    top += density.groupGap;
                first = false;

                const double headingMiddle =
                    top + density.headingHeight - headingBottomPadding - layout.height(headingFont) / 2;
                const double textWidth = layout.textAt(headingFont, qs(menu).toUpper(), left, headingMiddle,
                                                       Sheet::heading, columnWidth);
                const double ruleLeft = left + textWidth + headingSpacing;
                if (ruleLeft < right)
                    layout.rules.push_back(QRectF(ruleLeft, headingMiddle - 0.5, right - ruleLeft, 1));
                top += density.headingHeight;

                for (const auto& row : rows) {
                    const double middle = top + density.rowHeight / 2;
                    const bool learned = data_.learned.count(row.key) > 0;
                    if (learned) {
                        const QSizeF mark = SheetSymbol::size(SheetSymbol::Kind::checkmark, 8);
                        layout.symbolAt(SheetSymbol::Kind::checkmark, mark,
                                        left + (checkColumnWidth - mark.width()) / 2, middle,
                                        Lume::success.resolved(true));
                    }
                    // Key caps from the right edge: the first combination, then the second, always dimmed.
                    double capsLeft = right;
                    std::vector<std::pair<Layout::CapSetter::Row, bool>> shown;
                    for (std::size_t k = 0; k < std::min<std::size_t>(2, row.combos.size()); ++k)
                        shown.emplace_back(caps.measure(row.combos[k]), learned || k == 1);
                    double capsWidth = 0;
                    for (const auto& [capRow, dimmed] : shown)
                        capsWidth += capRow.width;
                    if (!shown.empty()) {
                        capsWidth += rowSpacing * static_cast<double>(shown.size() - 1);
                        capsLeft = right - capsWidth;
                        double x = capsLeft;
                        for (const auto& [capRow, dimmed] : shown) {
                            caps.place(capRow, x, middle, dimmed);
                            x += capRow.width + rowSpacing;
                        }
                    }
                    const double titleLeft = left + checkColumnWidth + rowSpacing;
                    const double titleRoom = capsLeft - 2 * rowSpacing - rowSpacerMinimum - titleLeft;
                    layout.textAt(titleFont, qs(row.title), titleLeft, middle,
                                  learned ? Sheet::inkDim : Sheet::inkSoft, std::max(titleRoom, 0.0));
                    top += density.rowHeight;
                }
            }
        }
        y += plan_.columnsHeight;
    }

    // Footer: one line when the sheet is incomplete.
    if (const std::string line = footerLine(data_, plan_); !line.empty()) {
        y += stackSpacing;
        const double middle = y + footerHeight / 2;
        const std::size_t footerFont = layout.font(11, Weight::regular);
        double x = padding;
        if (data_.isScraping) {
            layout.symbolAt(SheetSymbol::Kind::spinner, QSizeF(spinnerSide, spinnerSide), x, middle,
                            Sheet::inkDim);
            x += spinnerSide + footerSpacing;
        } else {
            const auto kind =
                plan_.droppedMenus.empty() ? SheetSymbol::Kind::eyeSlash : SheetSymbol::Kind::arrowsInward;
            const QSizeF size = SheetSymbol::size(kind, 9);
            layout.symbolAt(kind, size, x, middle, Sheet::inkDim);
            x += size.width() + footerSpacing;
        }
        layout.textAt(footerFont, qs(line), x, middle, Sheet::inkDim, std::max(innerRight - x, 0.0));
        y += footerHeight;
    }

    layout.size = QSizeF(width, y + padding);
    // Text is drawn font by font, so each font is set once.
    std::stable_sort(layout.texts.begin(), layout.texts.end(),
                     [](const Layout::Text& a, const Layout::Text& b) { return a.font < b.font; });
}

SheetView::~SheetView() = default;
SheetView::SheetView(SheetView&&) noexcept = default;
SheetView& SheetView::operator=(SheetView&&) noexcept = default;

QSizeF SheetView::size() const {
    return layout_->size;
}

void SheetView::paint(QPainter& painter) const {
    const Layout& layout = *layout_;
    const QRectF bounds(QPointF(0, 0), layout.size);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);

    VisualEffect{VisualEffect::Material::hudWindow, cornerRadius, scrim}.paint(painter, bounds);

    // The edge, its outline darkening what lies under it.
    PanelEdge{cornerRadius,
              {{0, 0.24f}, {0.5, 0.05f}, {1, 0}},
              QColor::fromRgbF(0, 0, 0, 0.45f),
              QPainter::CompositionMode_Multiply}
        .paint(painter, bounds);

    if (!layout.icon.isNull())
        layout.icon.paint(&painter, layout.iconFrame.toAlignedRect());

    for (const QRectF& chip : layout.chips) {
        QPainterPath shape;
        shape.addRoundedRect(chip, chipCorner, chipCorner);
        painter.fillPath(shape, toQColor(Sheet::highlightFill));
        painter.setPen(QPen(toQColor(Sheet::highlightEdge), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(chip.adjusted(0.5, 0.5, -0.5, -0.5), chipCorner - 0.5, chipCorner - 0.5);
    }

    const QColor rule = toQColor(Sheet::rule);
    for (const QRectF& r : layout.rules)
        painter.fillRect(r, rule);

    for (const auto& symbol : layout.symbols)
        SheetSymbol::paint(painter, symbol.kind, symbol.box, symbol.color);

    layout.paintCaps(painter);

    // The texts come sorted by font.
    std::size_t current = layout.fonts.size();
    for (const auto& text : layout.texts) {
        if (text.font != current) {
            if (current != layout.fonts.size())
                LumeFont::leave(painter);
            current = text.font;
            layout.fonts[current].enter(painter);
        }
        painter.setPen(text.color);
        layout.fonts[current].drawAt(painter, text.baseline, text.text);
    }
    if (current != layout.fonts.size())
        LumeFont::leave(painter);
    painter.restore();
}

std::size_t SheetView::chipCount(const SheetData& data, const SheetLayout::Result& plan) {
    if (data.forYou.empty())
        return 0;
    const double limit = plan.width - 2 * padding;
    const double characterWidth = plan.density.titleSize * chipCharacterWidth;
    const ModifierCaps caps = ModifierCaps::current();
    double total = 0;
    std::size_t accepted = 0;
    for (std::size_t i = 0; i < std::min<std::size_t>(maxChips, data.forYou.size()); ++i) {
        const auto& row = data.forYou[i].row;
        const double width =
            static_cast<double>(Keycap::characterCount(qs(row.title))) * characterWidth +
            (row.combos.empty() ? 0
                                : KeycapRow::estimatedWidth(caps.labels(row.combos.front()), plan.density)) +
            chipEstimateExtra;
        const double gap = accepted > 0 ? chipSpacing : 0;
        if (limit < total + gap + width)
            break;
        total += gap + width;
        ++accepted;
    }
    return std::max<std::size_t>(accepted, 1);
}

std::string SheetView::footerLine(const SheetData& data, const SheetLayout::Result& plan) {
    if (data.frontUnknown)
        return L10n::string(LocalizedText("Pellam cannot read the app in front"));
    if (data.isScraping)
        return localized("Reading %@'s menus\u2026", {data.appName});
    if (!plan.droppedMenus.empty())
        return L10n::string(LocalizedText::counted(
            "%1$lld more in %2$@, too many to fit on this screen", plan.droppedRows,
            {std::to_string(plan.droppedRows), joined(plan.droppedMenus, plan.droppedMenus.size(), ", ")}));
    return unreadableLine(data.unreadableMenus);
}

std::string SheetView::unreadableLine(const std::vector<std::string>& menus) {
    if (menus.empty())
        return {};
    std::string names = joined(menus, 3, ", ");
    if (menus.size() >= 4) {
        const auto more = static_cast<std::int64_t>(menus.size() - 3);
        names =
            L10n::string(LocalizedText::counted("%1$@ and %2$lld more", more, {names, std::to_string(more)}));
    }
    if (menus.size() == 1)
        return localized("%@ builds its items on demand, so it is not listed", {names});
    return localized("%@ build their items on demand, so they are not listed", {names});
}

} // namespace pellam
