#include "support/xlsx_cells.h"

#include "support/tool_output.h"

#include <QRegularExpression>
#include <QXmlStreamReader>

#include <vector>

namespace {

QString member(const QString& path, const QString& name) {
    return runTool(QStringLiteral("unzip"), {QStringLiteral("-p"), path, name});
}

std::vector<QString> sharedStrings(const QString& path) {
    std::vector<QString> strings;
    QXmlStreamReader xml(member(path, QStringLiteral("xl/sharedStrings.xml")));
    QString current;
    bool inItem = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("si")) {
            inItem = true;
            current.clear();
        } else if (xml.isStartElement() && xml.name() == QLatin1String("t") && inItem) {
            current += xml.readElementText();
        } else if (xml.isEndElement() && xml.name() == QLatin1String("si")) {
            strings.push_back(current);
            inItem = false;
        }
    }
    return strings;
}

// The number format code of each cell style, by the style's index.
std::vector<QString> styleFormats(const QString& path) {
    std::map<int, QString> codes{{14, QStringLiteral("m/d/yyyy")}, {22, QStringLiteral("m/d/yyyy h:mm")}};
    std::vector<QString> formats;
    QXmlStreamReader xml(member(path, QStringLiteral("xl/styles.xml")));
    bool inCellXfs = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("numFmt")) {
            codes[xml.attributes().value(QLatin1String("numFmtId")).toInt()] =
                xml.attributes().value(QLatin1String("formatCode")).toString();
        } else if (xml.isStartElement() && xml.name() == QLatin1String("cellXfs")) {
            inCellXfs = true;
        } else if (xml.isEndElement() && xml.name() == QLatin1String("cellXfs")) {
            inCellXfs = false;
        } else if (inCellXfs && xml.isStartElement() && xml.name() == QLatin1String("xf")) {
            const int id = xml.attributes().value(QLatin1String("numFmtId")).toInt();
            formats.push_back(codes.count(id) ? codes[id] : QString());
        }
    }
    return formats;
}

}  // namespace

XlsxCell XlsxSheet::at(const QString& ref) const {
    const auto found = cells.find(ref);
    return found == cells.end() ? XlsxCell{} : found->second;
}

bool XlsxSheet::isDate(const QString& ref) const {
    const XlsxCell cell = at(ref);
    return cell.number && cell.format.contains(QLatin1Char('y')) && cell.format.contains(QLatin1Char('d'));
}

XlsxSheet readXlsxSheet(const QString& path, int sheet) {
    const std::vector<QString> strings = sharedStrings(path);
    const std::vector<QString> formats = styleFormats(path);
    XlsxSheet out;
    QXmlStreamReader xml(member(path, QStringLiteral("xl/worksheets/sheet%1.xml").arg(sheet)));
    QString ref;
    QString type;
    int style = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement()) continue;
        const auto name = xml.name();
        if (name == QLatin1String("sheetView")) {
            const auto rtl = xml.attributes().value(QLatin1String("rightToLeft"));
            out.rightToLeft = rtl == QLatin1String("1") || rtl == QLatin1String("true");
        } else if (name == QLatin1String("c")) {
            ref = xml.attributes().value(QLatin1String("r")).toString();
            type = xml.attributes().value(QLatin1String("t")).toString();
            style = xml.attributes().value(QLatin1String("s")).toInt();
        } else if (name == QLatin1String("v") || (name == QLatin1String("t") && type == QLatin1String("inlineStr"))) {
            const QString raw = xml.readElementText();
            XlsxCell cell;
            if (type == QLatin1String("s")) {
                const int index = raw.toInt();
                cell.text = index >= 0 && index < static_cast<int>(strings.size()) ? strings[index] : QString();
            } else if (type.isEmpty() || type == QLatin1String("n")) {
                cell.number = true;
                cell.value = raw.toDouble();
                cell.text = raw;
            } else {
                cell.text = raw;
            }
            if (style >= 0 && style < static_cast<int>(formats.size())) cell.format = formats[style];
            out.cells[ref] = cell;
        }
    }
    return out;
}
