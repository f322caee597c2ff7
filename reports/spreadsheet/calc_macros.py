"""The routines of the macro workbooks MACRO.XLS and MACRO1.XLS, which the program runs through
Application.Run("MACRO.XLS!Name"). Parameters come in the cells (1,1), (1,2) and (1,3) of the
macro workbook's first sheet; progress and the end mark "STOP" go into its cell (1,6).

The output of a job's text through MACRO.XLS (the program opens MACRO.XLS, the data file and the
workbook in this order):
  InsRow1     notes the workbook to fill (the active one) and the data file (the open text file),
              and makes the macro workbook active, so that the program's parameter cells and the
              progress cell are its own.
  StartEXCEL  reads the sheet format from (1,2) and the column formats from (1,3); the rows go below
              the used range of the workbook's first sheet. (1,6) := "0", or "STOP" when the data
              file has no lines.
  DoBODY      the next block of data lines into rows; (1,6) := the lines done, "STOP" after the last.
  MacClose    applies the sheet format and saves the workbook.

A data line is the row kind (2 characters), the row formats (90 characters: the numbers of the
column formats of the row's cells, each followed by ";"), the separator "|" and the cells separated
by "|". The i-th number names the column format of the i-th cell; a column format is 90 characters,
three cell formats of 30: the first for records, header, title and footer rows, the second for
subtotal rows (kinds SA, SS, SB), the third for total rows (TA, TT, TB).

The formula function XlsEX through MACRO1.XLS (the program opens MACRO1.XLS, then the workbook):
  MacStart    notes the workbook (the active one) and makes the macro workbook active.
  ExSET       value2 (1,2) into the cell of the workbook's first sheet that value1 (1,1) names as an
              A1 reference; a number stays a number, "=..." is a formula.
  ExFIL       every occurrence of the text value1 in the cells of the first sheet replaced by value2.
  ExVAL       value2 computed as a spreadsheet formula, its value (not the formula) into the cell
              that value1 names.
  MacStop     makes the workbook active again, for the program's Save.
"""

import uno
from com.sun.star.awt.FontSlant import ITALIC
from com.sun.star.lang import Locale
from com.sun.star.table import BorderLine2

import calc_model
from calc_model import Failed, TextBook, as_text, parse_a1, put_cell

LINES_PER_BLOCK = 200
PROGRESS_ROW, PROGRESS_COLUMN = 0, 5  # (1,6)
KIND_WIDTH, FORMATS_WIDTH = 2, 90
FORMAT_WIDTH = 30
DEFAULT_ROW_HEIGHT = 452  # 1/100 mm
GRID_WIDTH = 9  # 1/100 mm per grid weight step
BOLD = 150.0
FONTS = {"1": "Arial", "2": "Courier New", "3": "Times New Roman"}
H_JUSTIFY = {"1": "LEFT", "2": "CENTER", "3": "RIGHT"}
V_JUSTIFY = {"1": 1, "2": 2, "3": 3}  # CellVertJustify2: TOP, CENTER, BOTTOM

# The 56 colours of a spreadsheet's default palette, by index from 1.
PALETTE = [
    0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF,
    0x800000, 0x008000, 0x000080, 0x808000, 0x800080, 0x008080, 0xC0C0C0, 0x808080,
    0x9999FF, 0x993366, 0xFFFFCC, 0xCCFFFF, 0x660066, 0xFF8080, 0x0066CC, 0xCCCCFF,
    0x000080, 0xFF00FF, 0xFFFF00, 0x00FFFF, 0x800080, 0x800000, 0x008080, 0x0000FF,
    0x00CCFF, 0xCCFFFF, 0xCCFFCC, 0xFFFF99, 0x99CCFF, 0xFF99CC, 0xCC99FF, 0xFFCC99,
    0x3366FF, 0x33CCCC, 0x99CC00, 0xFFCC00, 0xFF9900, 0xFF6600, 0x666699, 0x969696,
    0x003366, 0x339966, 0x003300, 0x333300, 0x993300, 0x993366, 0x333399, 0x333333,
]


class Output:
    """What the output through MACRO.XLS keeps between its macros."""

    def __init__(self):
        self.target = None  # the workbook filled
        self.data = None  # the data file's TextBook
        self.macro = None  # the macro workbook
        self.sheet_format = ""
        self.column_formats = []
        self.next_line = 0
        self.first_row = 0  # the first row written (0-based)
        self.row = 0  # the next row to write
        self.width = 0  # the widest row written, in columns
        self.kinds = {}  # row -> row kind


STATE = {"output": Output(), "ex": None}


def macro_book(app):
    """The workbook the running macro was called from (its file name), else the first one."""
    for book in app.books:
        if not isinstance(book, TextBook) and book.name().lower() == app.macro_book.lower():
            return book
    for book in app.books:
        if not isinstance(book, TextBook):
            return book
    raise Failed("no macro workbook")


def cell_text(book, row, column):
    return as_text(calc_model.cell_value(book.sheet(0).sheet.getCellByPosition(column, row)))


def set_cell(book, row, column, value):
    put_cell(book.sheet(0).sheet.getCellByPosition(column, row), value)


def progress(out, value):
    set_cell(out.macro, PROGRESS_ROW, PROGRESS_COLUMN, value)


def activate_macro_book(app):
    book = macro_book(app)
    book.m_sheets(1).m_select()
    return book


def field(fmt, first, last):
    return fmt[first - 1:last].strip()


def number(text, default=0):
    try:
        return int(text)
    except ValueError:
        return default


def colour(index):
    n = number(index)
    return PALETTE[n - 1] if 1 <= n <= len(PALETTE) else None


def number_format(doc, code):
    formats = doc.NumberFormats
    locale = Locale()
    key = formats.queryKey(code, locale, False)
    return key if key >= 0 else formats.addNew(code, locale)


def grid(rng, weight):
    line = BorderLine2()
    line.Color = 0
    line.OuterLineWidth = max(1, weight) * GRID_WIDTH
    line.LineWidth = line.OuterLineWidth
    for side in ("TopBorder", "BottomBorder", "LeftBorder", "RightBorder"):
        rng.setPropertyValue(side, line)
    # the lines between the cells of a range
    border = rng.TableBorder2
    border.HorizontalLine = line
    border.IsHorizontalLineValid = True
    border.VerticalLine = line
    border.IsVerticalLineValid = True
    rng.TableBorder2 = border


def apply_cell_format(doc, ws, row, column, fmt):
    """One 30-character cell format on the cell (row, column) of the sheet (0-based)."""
    cell = ws.getCellByPosition(column, row)
    if field(fmt, 1, 1) == "1":
        first, last = number(field(fmt, 4, 5)), number(field(fmt, 6, 7))
        if first >= 1 and last >= first:
            ws.getCellRangeByPosition(first - 1, row, last - 1, row).merge(True)
    if number(field(fmt, 2, 3)) > 0:
        grid(cell, number(field(fmt, 2, 3)))
    fill = colour(field(fmt, 8, 9))
    if fill is not None:
        cell.CellBackColor = fill
    if field(fmt, 10, 10) in FONTS:
        cell.CharFontName = FONTS[field(fmt, 10, 10)]
    size = number(field(fmt, 11, 12))
    if 1 <= size <= 99:
        cell.CharHeight = float(size)
    if field(fmt, 13, 13) == "1":
        cell.CharWeight = BOLD
    if field(fmt, 14, 14) == "1":
        cell.CharPosture = ITALIC
    if field(fmt, 15, 15) == "1":
        cell.CharUnderline = 1
    ink = colour(field(fmt, 16, 17))
    if ink is not None:
        cell.CharColor = ink
    if field(fmt, 18, 18) in H_JUSTIFY:
        cell.HoriJustify = uno.Enum("com.sun.star.table.CellHoriJustify", H_JUSTIFY[field(fmt, 18, 18)])
    if field(fmt, 19, 19) in V_JUSTIFY:
        cell.VertJustify = V_JUSTIFY[field(fmt, 19, 19)]
    if field(fmt, 20, 20) in ("1", "2"):
        cell.IsTextWrapped = field(fmt, 20, 20) == "1"
    rows = ws.Rows
    if field(fmt, 21, 21) == "1":
        rows.getByIndex(row).IsStartOfNewPage = True
    elif field(fmt, 21, 21) == "2":
        rows.getByIndex(row + 1).IsStartOfNewPage = True
    if field(fmt, 22, 22) == "1":
        rows.getByIndex(row).OptimalHeight = True
    multiple = number(field(fmt, 24, 25))
    if multiple > 1:
        rows.getByIndex(row).Height = DEFAULT_ROW_HEIGHT * multiple
    decimals = field(fmt, 26, 26)
    if decimals.isdigit():
        cell.NumberFormat = number_format(doc, "0" if decimals == "0" else "0." + "0" * int(decimals))
    if field(fmt, 27, 27) == "1":
        cell.NumberFormat = 0
    elif field(fmt, 27, 27) == "2":
        cell.NumberFormat = number_format(doc, "@")


def format_third(kind):
    kind = kind.strip().upper()
    if kind.startswith("S"):
        return 1
    if kind.startswith("T"):
        return 2
    return 0


def cell_format(out, kind, number_text):
    n = number(number_text)
    if not 1 <= n <= len(out.column_formats):
        return ""
    third = format_third(kind)
    return out.column_formats[n - 1].ljust(FORMATS_WIDTH)[third * FORMAT_WIDTH:(third + 1) * FORMAT_WIDTH]


def write_line(out, line):
    kind = line[:KIND_WIDTH]
    numbers = line[KIND_WIDTH:KIND_WIDTH + FORMATS_WIDTH].strip().split(";")
    cells = line[KIND_WIDTH + FORMATS_WIDTH + 1:].split("|")
    target = out.target
    ws = target.sheet(0).sheet
    keep_text = out.sheet_format[1:2] == "1"  # cancel formatting: values only
    for c, value in enumerate(cells):
        fmt = "" if keep_text or c >= len(numbers) else cell_format(out, kind, numbers[c])
        cell = ws.getCellByPosition(c, out.row)
        if fmt[26:27] == "2":
            cell.setString(value)
        else:
            put_cell(cell, value)
        if fmt.strip():
            apply_cell_format(target.doc, ws, out.row, c, fmt)
    out.kinds[out.row] = kind.strip().upper()
    out.width = max(out.width, len(cells))
    out.row += 1


@calc_model.macro("InsRow1")
def ins_row1(app, *ignored):
    out = STATE["output"] = Output()
    for book in app.books:
        if isinstance(book, TextBook):
            out.data = book
    out.target = app.book if app.book is not None and not isinstance(app.book, TextBook) else None
    out.macro = activate_macro_book(app)
    if out.target is out.macro:
        out.target = None
    for column in range(6):
        set_cell(out.macro, 0, column, "")
    return ""


@calc_model.macro("StartEXCEL")
def start_excel(app, *ignored):
    out = STATE["output"]
    if out.macro is None or out.target is None:
        raise Failed("InsRow1 has not run")
    out.sheet_format = cell_text(out.macro, 0, 1)
    out.column_formats = [f for f in cell_text(out.macro, 0, 2).split(";")]
    sheet = out.target.sheet(0)
    r1, c1, r2, c2 = sheet.used()
    empty = r1 == r2 and c1 == c2 and sheet.sheet.getCellByPosition(c1, r1).getType().value == "EMPTY"
    out.first_row = out.row = 0 if empty else r2 + 1
    out.next_line = 0
    lines = out.data.lines if out.data is not None else []
    progress(out, "STOP" if not any(line.strip() for line in lines) else "0")
    return ""


@calc_model.macro("DoBODY")
def do_body(app, *ignored):
    out = STATE["output"]
    if out.target is None:
        raise Failed("StartEXCEL has not run")
    lines = out.data.lines if out.data is not None else []
    end = min(len(lines), out.next_line + LINES_PER_BLOCK)
    for line in lines[out.next_line:end]:
        if line.strip():
            write_line(out, line)
    out.next_line = end
    progress(out, "STOP" if end >= len(lines) else str(end))
    return ""


def form_columns(sheet_format):
    for text in (sheet_format[8:12], sheet_format[3:5]):
        n = number(text.strip())
        if n > 0:
            return n
    return 0


@calc_model.macro("MacClose")
def mac_close(app, *ignored):
    out = STATE["output"]
    if out.target is None:
        raise Failed("StartEXCEL has not run")
    f = out.sheet_format
    ws = out.target.sheet(0).sheet
    width = form_columns(f) or out.width
    if f[0:1] == "1" and out.row > out.first_row and width > 0:
        grid(ws.getCellRangeByPosition(0, out.first_row, width - 1, out.row - 1), 1)
    fixed = {"": f[2:3] == "1", "H": f[6:7] == "1", "N": f[6:7] == "1", "F": f[7:8] == "1"}
    rows = ws.Rows
    for row, kind in out.kinds.items():
        if not fixed.get(kind, fixed[""]):
            rows.getByIndex(row).OptimalHeight = True
    out.target.m_save()
    STATE["output"] = Output()
    return ""


# ---- MACRO1.XLS: XlsEX


def ex_target():
    target = STATE["ex"]
    if target is None:
        raise Failed("MacStart has not run")
    return target


def ex_cell(app, reference):
    target = ex_target()
    row, column = parse_a1(reference.strip())
    return target.sheet(0).sheet.getCellByPosition(column, row)


@calc_model.macro("MacStart")
def mac_start(app, *ignored):
    book = app.book
    macro = activate_macro_book(app)
    STATE["ex"] = book if book is not None and book is not macro and not isinstance(book, TextBook) else None
    return ""


def parameter(book, column):
    """A parameter cell as the program wrote it: a formula's text, not its value in the macro
    workbook."""
    cell = book.sheet(0).sheet.getCellByPosition(column, 0)
    if cell.getType().value == "FORMULA":
        return cell.getFormula()
    return cell_text(book, 0, column)


def ex_parameters(app):
    macro = macro_book(app)
    return parameter(macro, 0), parameter(macro, 1)


@calc_model.macro("ExSET")
def ex_set(app, *ignored):
    reference, value = ex_parameters(app)
    put_cell(ex_cell(app, reference), value)
    return ""


@calc_model.macro("ExFIL")
def ex_fil(app, *ignored):
    text, value = ex_parameters(app)
    if text == "":
        return ""
    ws = ex_target().sheet(0)
    r1, c1, r2, c2 = ws.used()
    for r in range(r1, r2 + 1):
        for c in range(c1, c2 + 1):
            cell = ws.sheet.getCellByPosition(c, r)
            if cell.getType().value == "TEXT" and text in cell.getString():
                put_cell(cell, cell.getString().replace(text, value))
    return ""


@calc_model.macro("ExVAL")
def ex_val(app, *ignored):
    reference, formula = ex_parameters(app)
    cell = ex_cell(app, reference)
    put_cell(cell, formula if formula.startswith("=") else "=" + formula)
    value = calc_model.cell_value(cell)
    put_cell(cell, as_text(value))
    return ""


@calc_model.macro("MacStop")
def mac_stop(app, *ignored):
    target = STATE["ex"]
    STATE["ex"] = None
    if target is not None and target in app.books:
        app.activate(target)
    return ""


def register(macro):
    """The routines above register themselves when this module is imported."""
