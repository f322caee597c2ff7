"""The spreadsheet's objects as the report formulas name them (Application, Workbooks, Sheets,
ranges, the selection and the clipboard, charts) over LibreOffice Calc's UNO API. The bridge
(calc_bridge.py) answers its requests through `answer`."""

import os

import uno
from com.sun.star.beans import PropertyValue
from com.sun.star.awt import Rectangle
from com.sun.star.table import CellAddress, CellRangeAddress

EXCEL_FILTER = "MS Excel 97"
CLEAR_CONTENTS = 1 | 2 | 4 | 16  # values, dates, texts, formulas
POINTS_PER_HUNDREDTH_MM = 72.0 / 2540.0
MAX_COLUMN = 1023
FORMULA_TEXT = 2  # com.sun.star.sheet.FormulaResult.STRING


class Failed(Exception):
    """A request the spreadsheet cannot answer."""


MACROS = {}


def macro(name):
    def register(function):
        MACROS[name.upper()] = function
        return function

    return register


def prop(name, value):
    p = PropertyValue()
    p.Name = name
    p.Value = value
    return p


# ---- Texts of values ---------------------------------------------------------------------------


def number_text(value):
    if value == int(value) and abs(value) < 1e15:
        return str(int(value))
    return repr(float(value))


def as_text(value):
    if value is None:
        return ""
    if isinstance(value, bool):
        return "True" if value else "False"
    if isinstance(value, (int, float)):
        return number_text(value)
    if isinstance(value, Obj):
        return as_text(value.default())
    return str(value)


def as_number(text):
    t = text.strip()
    if not t or t.lower() in ("nan", "inf", "-inf", "+inf", "infinity"):
        return None
    try:
        return float(t)
    except ValueError:
        return None


def as_int(arg):
    if isinstance(arg, (int, float)):
        return int(arg)
    n = as_number(str(arg))
    if n is None:
        raise Failed("not a number: %s" % arg)
    return int(n)


def column_number(letters):
    n = 0
    for ch in letters.upper():
        if not ("A" <= ch <= "Z"):
            raise Failed("bad column " + letters)
        n = n * 26 + ord(ch) - 64
    return n


def column_letters(number):
    s = ""
    while number > 0:
        number, r = divmod(number - 1, 26)
        s = chr(65 + r) + s
    return s


def parse_a1(ref):
    """'B3' -> (row 0-based, column 0-based); '$' signs allowed."""
    ref = ref.replace("$", "").strip()
    i = 0
    while i < len(ref) and ref[i].isalpha():
        i += 1
    if i == 0 or i == len(ref) or not ref[i:].isdigit():
        raise Failed("bad reference " + ref)
    return int(ref[i:]) - 1, column_number(ref[:i]) - 1


# ---- Paths -------------------------------------------------------------------------------------


def split_top(text, sep):
    parts, depth, quoted, cur = [], 0, False, []
    i = 0
    while i < len(text):
        ch = text[i]
        if ch == '"':
            if quoted and i + 1 < len(text) and text[i + 1] == '"':
                cur.append('""')
                i += 2
                continue
            quoted = not quoted
        elif not quoted and ch == "(":
            depth += 1
        elif not quoted and ch == ")":
            depth -= 1
        if ch == sep and depth == 0 and not quoted:
            parts.append("".join(cur))
            cur = []
        else:
            cur.append(ch)
        i += 1
    parts.append("".join(cur))
    return parts


def parse_arg(text):
    t = text.strip()
    if len(t) >= 2 and t[0] == '"' and t[-1] == '"':
        return t[1:-1].replace('""', '"')
    n = as_number(t)
    if n is not None:
        return int(n) if n == int(n) else n
    return t


def parse_path(path):
    segments = []
    for part in split_top(path.strip(), "."):
        part = part.strip()
        if not part:
            raise Failed("empty member in " + path)
        if "(" in part and part.endswith(")"):
            name = part[: part.index("(")].strip()
            inner = part[part.index("(") + 1: -1]
            args = [parse_arg(a) for a in split_top(inner, ",")] if inner.strip() else []
        else:
            name, args = part, []
        segments.append((name, args))
    if segments and segments[0][0].lower() == "application":
        segments = segments[1:]
    return segments


# ---- The object model --------------------------------------------------------------------------


class Obj:
    """A member m is reached through the method m_<lower-case name>(*args); a property written
    through s_<lower-case name>(value, *args)."""

    def member(self, name, args):
        f = getattr(self, "m_" + name.lower(), None)
        if f is None:
            raise Failed("%s has no member %s" % (type(self).__name__, name))
        return f(*args)

    def assign(self, name, args, value):
        f = getattr(self, "s_" + name.lower(), None)
        if f is None:
            raise Failed("%s has no property %s" % (type(self).__name__, name))
        f(value, *args)

    def default(self):
        raise Failed("no value")


class Workbook(Obj):
    def __init__(self, app, doc):
        self.app, self.doc = app, doc
        self.active = 0  # the selected sheet's index
        self.sheets = {}  # index -> the office's sheet object, asked for once

    def name(self):
        url = self.doc.getURL()
        return os.path.basename(uno.fileUrlToSystemPath(url)) if url else "Book"

    def sheet(self, index):
        if index not in self.sheets:
            self.sheets[index] = self.doc.Sheets.getByIndex(index)
        return Sheet(self, self.sheets[index], index)

    def m_name(self):
        return self.name()

    def m_sheets(self, which=None):
        return Sheets(self) if which is None else Sheets(self).item(which)

    m_worksheets = m_sheets

    def m_activesheet(self):
        return self.sheet(self.active)

    def m_activate(self):
        self.app.activate(self)
        return True

    def m_save(self):
        url = self.doc.getURL()
        if not url:
            raise Failed("the workbook has no file yet")
        self.store(url)
        return True

    def m_saveas(self, name):
        self.store(uno.systemPathToFileUrl(os.path.abspath(str(name))))
        return True

    def store(self, url):
        if url.lower().endswith((".xls", ".xlt")):
            self.doc.storeAsURL(url, (prop("FilterName", EXCEL_FILTER), prop("Overwrite", True)))
        else:
            self.doc.storeAsURL(url, (prop("Overwrite", True),))
        self.doc.setModified(False)

    def m_close(self, *ignored):
        self.app.close(self)
        return True


class Workbooks(Obj):
    def __init__(self, app):
        self.app = app

    def item(self, which):
        books = self.app.books
        if isinstance(which, (int, float)):
            i = int(which) - 1
            if 0 <= i < len(books):
                return books[i]
        else:
            for b in books:
                if b.name().lower() == str(which).lower():
                    return b
        raise Failed("no workbook %s" % which)

    def m_count(self):
        return len(self.app.books)

    def m_open(self, name, *ignored):
        path = os.path.abspath(str(name))
        if not os.path.isfile(path):
            raise Failed("no file " + path)
        if path.lower().endswith(TEXT_EXTENSIONS):
            return self.app.add_text(TextBook(self.app, path))
        remove_stale_lock(path)
        doc = self.app.desktop.loadComponentFromURL(
            uno.systemPathToFileUrl(path), "_blank", 0, (prop("Hidden", True),))
        if doc is None or not hasattr(doc, "Sheets"):
            if doc is not None:
                doc.close(True)
            raise Failed("not a workbook: " + path)
        return self.app.add(doc)

    def m_add(self, *ignored):
        doc = self.app.desktop.loadComponentFromURL("private:factory/scalc", "_blank", 0,
                                                    (prop("Hidden", True),))
        return self.app.add(doc)


TEXT_EXTENSIONS = (".txt",)
TEXT_ENCODING = "cp1251"  # the program's text output


class TextBook(Obj):
    """A text file opened as a workbook: its lines, for the macros that read the program's text
    output. It has no sheets; closing it forgets it."""

    class Document:
        def close(self, *ignored):
            pass

        def dispose(self):
            pass

    def __init__(self, app, path):
        self.app, self.path, self.doc = app, path, TextBook.Document()
        with open(path, encoding=TEXT_ENCODING, errors="replace", newline="") as f:
            self.lines = [line.rstrip("\r\n") for line in f]

    def name(self):
        return os.path.basename(self.path)

    def m_name(self):
        return self.name()

    def m_close(self, *ignored):
        self.app.close(self)
        return True


PROFILE_PREFIX = "calc_profile_"  # the private profiles of the bridge's office processes


def remove_stale_lock(path):
    """Removes the lock file beside the workbook when an office process of this program left it
    and has ended (its private profile is gone): an office that was ended for not answering leaves
    its locks, which would refuse the workbook to every later office."""
    lock = os.path.join(os.path.dirname(path), ".~lock.%s#" % os.path.basename(path))
    try:
        with open(lock, encoding="utf-8", errors="replace") as f:
            fields = f.read().strip().rstrip(";").split(",")
    except OSError:
        return
    try:
        profile = uno.fileUrlToSystemPath(fields[-1]) if fields[-1].startswith("file:") else ""
    except Exception:
        return
    if os.path.basename(profile).startswith(PROFILE_PREFIX) and not os.path.exists(profile):
        try:
            os.remove(lock)
        except OSError:
            pass


class Sheets(Obj):
    def __init__(self, book):
        self.book = book

    def item(self, which):
        sheets = self.book.doc.Sheets
        if isinstance(which, (int, float)):
            i = int(which) - 1
            if 0 <= i < sheets.getCount():
                return self.book.sheet(i)
        else:
            names = sheets.getElementNames()
            for i, n in enumerate(names):
                if n.lower() == str(which).lower():
                    return self.book.sheet(i)
        raise Failed("no sheet %s" % which)

    def m_count(self):
        return self.book.doc.Sheets.getCount()

    def m_add(self, *ignored):
        sheets = self.book.doc.Sheets
        name = "Sheet%d" % (sheets.getCount() + 1)
        sheets.insertNewByName(name, sheets.getCount())
        self.book.sheets.clear()
        return self.book.sheet(sheets.getCount() - 1)


class Sheet(Obj):
    def __init__(self, book, sheet, index):
        self.book, self.sheet, self.index = book, sheet, index
        self.app = book.app

    def range(self, r1, c1, r2, c2, rows=False, columns=False):
        return Range(self, r1, c1, r2, c2, rows, columns)

    def used(self):
        cursor = self.sheet.createCursor()
        cursor.gotoStartOfUsedArea(False)
        cursor.gotoEndOfUsedArea(True)
        a = cursor.getRangeAddress()
        return a.StartRow, a.StartColumn, a.EndRow, a.EndColumn

    def m_name(self):
        return self.sheet.getName()

    def s_name(self, value):
        self.sheet.setName(str(value))

    def m_select(self, *ignored):
        self.app.activate(self.book)
        self.book.active = self.index
        controller = self.book.doc.getCurrentController()
        if controller is not None:
            controller.setActiveSheet(self.sheet)
        self.app.select(self.range(0, 0, 0, 0))
        return True

    m_activate = m_select

    def m_usedrange(self):
        return self.range(*self.used())

    def m_cells(self, row=None, column=None):
        if row is None:
            return self.range(0, 0, 1048575, MAX_COLUMN, True, True)
        r, c = as_int(row) - 1, as_int(column) - 1
        if r < 0 or c < 0:
            raise Failed("bad cell")
        return self.range(r, c, r, c)

    def m_range(self, ref, *ignored):
        ends = str(ref).split(":")
        r1, c1 = parse_a1(ends[0])
        r2, c2 = parse_a1(ends[-1])
        return self.range(min(r1, r2), min(c1, c2), max(r1, r2), max(c1, c2))

    def m_rows(self, which=None):
        return self.m_cells().m_rows(which)

    def m_columns(self, which=None):
        return self.m_cells().m_columns(which)

    def m_paste(self, *ignored):
        self.app.paste()
        return True

    def m_chartobjects(self, which=None):
        return ChartObjects(self) if which is None else ChartObject(self, which)


def span(which, first_of, count):
    """A "2:10", "A:C", number or letter argument as (first, last), 0-based."""
    ends = str(which).split(":")
    a, b = first_of(ends[0]), first_of(ends[-1])
    if a < 0 or b < 0 or a >= count or b >= count:
        raise Failed("out of range %s" % which)
    return min(a, b), max(a, b)


class Range(Obj):
    def __init__(self, sheet, r1, c1, r2, c2, rows=False, columns=False):
        self.ws, self.r1, self.c1, self.r2, self.c2 = sheet, r1, c1, r2, c2
        self.whole_rows, self.whole_columns = rows, columns
        self.view = None  # "rows" or "columns" after .Rows / .Columns

    @property
    def app(self):
        return self.ws.app

    def uno(self):
        return self.ws.sheet.getCellRangeByPosition(self.c1, self.r1, self.c2, self.r2)

    def cell(self):
        return self.ws.sheet.getCellByPosition(self.c1, self.r1)

    def address(self):
        a = CellRangeAddress()
        a.Sheet, a.StartColumn, a.StartRow, a.EndColumn, a.EndRow = (
            self.ws.index, self.c1, self.r1, self.c2, self.r2)
        return a

    def same(self, view):
        r = Range(self.ws, self.r1, self.c1, self.r2, self.c2, self.whole_rows, self.whole_columns)
        r.view = view
        return r

    def default(self):
        return self.m_value()

    # values
    def m_value(self):
        return cell_value(self.cell())

    def s_value(self, value):
        put_cell(self.cell(), value)

    m_formula = m_value
    s_formula = s_value

    def m_text(self):
        return self.cell().getString()

    def m_mergecells(self):
        return bool(self.uno().getIsMerged())

    def m_font(self):
        return Font(self)

    def m_interior(self):
        return Interior(self)

    def m_clearcontents(self):
        self.uno().clearContents(CLEAR_CONTENTS)
        return True

    # place
    def m_row(self):
        return self.r1 + 1

    def m_column(self):
        return self.c1 + 1

    def m_count(self):
        if self.view == "columns":
            return self.c2 - self.c1 + 1
        if self.view == "rows":
            return self.r2 - self.r1 + 1
        return (self.c2 - self.c1 + 1) * (self.r2 - self.r1 + 1)

    def m_rows(self, which=None):
        if which is None:
            return self.same("rows")
        a, b = span(which, lambda t: as_int(t) - 1, self.r2 - self.r1 + 1)
        r = Range(self.ws, self.r1 + a, 0, self.r1 + b, MAX_COLUMN, True, False)
        r.view = "rows"
        return r

    def m_columns(self, which=None):
        if which is None:
            return self.same("columns")
        number = lambda t: (as_int(t) if as_number(t) is not None else column_number(t)) - 1
        a, b = span(which, number, self.c2 - self.c1 + 1)
        r = Range(self.ws, 0, self.c1 + a, 1048575, self.c1 + b, False, True)
        r.view = "columns"
        return r

    def m_entirerow(self):
        r = Range(self.ws, self.r1, 0, self.r2, MAX_COLUMN, True, False)
        r.view = "rows"
        return r

    def m_entirecolumn(self):
        r = Range(self.ws, 0, self.c1, 1048575, self.c2, False, True)
        r.view = "columns"
        return r

    def m_cells(self, row=None, column=None):
        if row is None:
            return self.same(None)
        r, c = self.r1 + as_int(row) - 1, self.c1 + as_int(column) - 1
        return Range(self.ws, r, c, r, c)

    # selection and the clipboard
    def m_select(self, *ignored):
        self.app.select(self)
        return True

    def m_activate(self):
        self.app.select(self)
        return True

    def m_copy(self, *ignored):
        # the copied cells as they stand now; rows inserted above them move them down
        self.app.clipboard = self.same(self.view)
        return True

    def m_insert(self, *ignored):
        if self.whole_columns and not self.whole_rows:
            self.ws.sheet.Columns.insertByIndex(self.c1, self.c2 - self.c1 + 1)
            return True
        count = self.r2 - self.r1 + 1
        self.ws.sheet.Rows.insertByIndex(self.r1, count)
        self.app.rows_inserted(self.ws, self.r1, count)
        return True

    def m_delete(self, *ignored):
        self.ws.sheet.Rows.removeByIndex(self.r1, self.r2 - self.r1 + 1)
        return True

    def m_find(self, what, *ignored):
        return find_next(self.app, self.ws, str(what))

    # sizes
    def m_rowheight(self):
        return self.ws.sheet.Rows.getByIndex(self.r1).Height * POINTS_PER_HUNDREDTH_MM

    def s_rowheight(self, value):
        height = int(round(float(as_number(str(value)) or 0) / POINTS_PER_HUNDREDTH_MM))
        if height <= 0:
            raise Failed("bad height")
        rows = self.ws.sheet.Rows
        for r in range(self.r1, min(self.r2, self.r1 + 10000) + 1):
            rows.getByIndex(r).Height = height

    def m_autofit(self):
        last_row, last_col = self.ws.used()[2], self.ws.used()[3]
        if self.view == "columns":
            cols = self.ws.sheet.Columns
            for c in range(self.c1, min(self.c2, max(last_col, self.c1)) + 1):
                cols.getByIndex(c).OptimalWidth = True
        else:
            rows = self.ws.sheet.Rows
            for r in range(self.r1, min(self.r2, max(last_row, self.r1)) + 1):
                rows.getByIndex(r).OptimalHeight = True
        return True


class Font(Obj):
    """The font of a range's first cell, for reading back."""

    def __init__(self, rng):
        self.cell = rng.cell()

    def m_bold(self):
        return self.cell.CharWeight > 100.0

    def m_italic(self):
        return self.cell.CharPosture.value == "ITALIC"

    def m_size(self):
        return self.cell.CharHeight


class Interior(Obj):
    """The fill of a range's first cell: its colour as an RGB number (-1 none)."""

    def __init__(self, rng):
        self.cell = rng.cell()

    def m_color(self):
        return self.cell.CellBackColor


def cell_value(cell):
    kind = cell.getType().value
    if kind == "EMPTY":
        return ""
    if kind == "TEXT":
        return cell.getString()
    if kind == "FORMULA":
        if cell.getError() != 0:
            raise Failed("formula error")
        return cell.getString() if cell.FormulaResultType2 == FORMULA_TEXT else cell.getValue()
    return cell.getValue()


def put_cell(cell, value):
    text = "" if value is None else str(value)
    if text == "":
        cell.getSpreadsheet().getCellRangeByPosition(
            cell.CellAddress.Column, cell.CellAddress.Row,
            cell.CellAddress.Column, cell.CellAddress.Row).clearContents(CLEAR_CONTENTS)
        return
    n = as_number(text)
    if n is not None and "\n" not in text:
        cell.setValue(n)
    elif text.startswith("=") and len(text) > 1:
        cell.setFormula(text)
    else:
        cell.setString(text)


def find_next(app, ws, what):
    """The next cell after the active one (by rows, wrapping round) whose text holds `what`, in
    any case; it becomes the active cell. None when no cell holds it."""
    if what == "":
        return None
    r1, c1, r2, c2 = ws.used()
    data = ws.sheet.getCellRangeByPosition(c1, r1, c2, r2).getFormulaArray()
    needle = what.lower()
    width = c2 - c1 + 1
    total = (r2 - r1 + 1) * width
    ar, ac = app.active_cell(ws)
    if r1 <= ar <= r2 and c1 <= ac <= c2:
        start = (ar - r1) * width + (ac - c1) + 1
    else:
        start = 0
    for k in range(total):
        i = (start + k) % total
        r, c = divmod(i, width)
        if needle in data[r][c].lower():
            return Range(ws, r1 + r, c1 + c, r1 + r, c1 + c)
    return None


# ---- Charts ------------------------------------------------------------------------------------


def r1c1_to_calc(text):
    """"='Data'!R2C1:R10C1" (quotes optional) -> "$Data.$A$2:$A$10"."""
    t = text.strip().strip('"').lstrip("=")
    if "!" not in t:
        raise Failed("not a reference: " + text)
    sheet, cells = t.rsplit("!", 1)
    sheet = sheet.strip("'")
    ends = []
    for end in cells.split(":"):
        e = end.upper()
        if not e.startswith("R") or "C" not in e:
            raise Failed("not a reference: " + text)
        row, col = e[1:].split("C", 1)
        ends.append("$%s$%d" % (column_letters(int(col)), int(row)))
    quoted = "'%s'" % sheet if not sheet.isalnum() else sheet
    return "$%s.%s" % (quoted, ":".join(ends))


class ChartObjects(Obj):
    def __init__(self, ws):
        self.ws = ws

    def m_count(self):
        return self.ws.sheet.getCharts().getCount()

    def m_add(self, left, top, width, height):
        """A chart of the sheet's used range at the place and size given in points."""
        charts = self.ws.sheet.getCharts()
        place = Rectangle()
        place.X, place.Y, place.Width, place.Height = (
            int(float(v) / POINTS_PER_HUNDREDTH_MM) for v in (left, top, width, height))
        name = "Chart%d" % (charts.getCount() + 1)
        charts.addNewByName(name, place, (self.ws.m_usedrange().address(),), False, False)
        return ChartObject(self.ws, charts.getCount())


class ChartObject(Obj):
    def __init__(self, ws, which):
        charts = ws.sheet.getCharts()
        if isinstance(which, (int, float)):
            i = int(which) - 1
            if not 0 <= i < charts.getCount():
                raise Failed("no chart %s" % which)
            self.table_chart = charts.getByIndex(i)
        else:
            if not charts.hasByName(str(which)):
                raise Failed("no chart %s" % which)
            self.table_chart = charts.getByName(str(which))

    def m_chart(self):
        return Chart(self.table_chart.getEmbeddedObject())


class Chart(Obj):
    def __init__(self, doc):
        self.doc = doc

    def chart_type(self):
        return self.doc.getFirstDiagram().getCoordinateSystems()[0].getChartTypes()[0]

    def m_seriescollection(self, which=None):
        if which is None:
            return SeriesCollection(self)
        series = self.chart_type().getDataSeries()
        i = as_int(which) - 1
        if not 0 <= i < len(series):
            raise Failed("no series %s" % which)
        return Series(self, series[i])

    def m_charttitle(self):
        return ChartTitle(self.doc)


class SeriesCollection(Obj):
    def __init__(self, chart):
        self.chart = chart

    def m_count(self):
        return len(self.chart.chart_type().getDataSeries())

    def m_newseries(self):
        series = uno_service(self.chart, "com.sun.star.chart2.DataSeries")
        kind = self.chart.chart_type()
        kind.addDataSeries(series)
        return Series(self.chart, series)


# The office's service manager and component context, set by the bridge once it is connected.
SERVICES = None


def uno_service(chart, name):
    smgr, ctx = SERVICES
    return smgr.createInstanceWithContext(name, ctx)


class Series(Obj):
    def __init__(self, chart, series):
        self.chart, self.series = chart, series

    def m_name(self):
        target = self.labeled("values-y")
        label = target.getLabel() if target is not None else None
        if label is None:
            return ""
        texts = label.getTextualData() if hasattr(label, "getTextualData") else label.getData()
        return ";".join(str(v) for v in texts)

    def m_values(self):
        target = self.labeled("values-y")
        values = target.getValues() if target is not None else None
        return values.getSourceRangeRepresentation() if values is not None else ""

    def sequences(self):
        return list(self.series.getDataSequences())

    def labeled(self, role):
        for s in self.sequences():
            v = s.getValues()
            if v is not None and v.Role == role:
                return s
        return None

    def set_role(self, role, representation):
        provider = self.chart.doc.getDataProvider()
        values = provider.createDataSequenceByRangeRepresentation(representation)
        values.Role = role
        current = self.labeled(role)
        if current is None:
            current = uno_service(self.chart, "com.sun.star.chart2.data.LabeledDataSequence")
            current.setValues(values)
            self.series.setData(tuple(self.sequences()) + (current,))
        else:
            current.setValues(values)

    def s_values(self, value):
        self.set_role("values-y", r1c1_to_calc(str(value)))

    def s_xvalues(self, value):
        representation = r1c1_to_calc(str(value))
        if self.chart.chart_type().getChartType().endswith("ScatterChartType"):
            self.set_role("values-x", representation)
            return
        provider = self.chart.doc.getDataProvider()
        categories = uno_service(self.chart, "com.sun.star.chart2.data.LabeledDataSequence")
        seq = provider.createDataSequenceByRangeRepresentation(representation)
        seq.Role = "categories"
        categories.setValues(seq)
        axis = self.chart.doc.getFirstDiagram().getCoordinateSystems()[0].getAxisByDimension(0, 0)
        scale = axis.getScaleData()
        scale.Categories = categories
        axis.setScaleData(scale)

    def s_name(self, value):
        provider = self.chart.doc.getDataProvider()
        text = str(value)
        try:
            label = provider.createDataSequenceByRangeRepresentation(r1c1_to_calc(text))
        except Failed:
            label = provider.createDataSequenceByValueArray(
                "label", '"%s"' % text.strip('"').replace('"', '""'), "")
        sequences = self.sequences()
        target = self.labeled("values-y") or (sequences[0] if sequences else None)
        if target is None:
            raise Failed("the series has no values")
        target.setLabel(label)


class ChartTitle(Obj):
    def __init__(self, doc):
        self.doc = doc

    def m_text(self):
        return self.doc.Title.String if self.doc.HasMainTitle else ""

    def s_text(self, value):
        self.doc.HasMainTitle = True
        self.doc.Title.String = str(value)


# ---- The application ---------------------------------------------------------------------------


class Application(Obj):
    def __init__(self, desktop):
        self.desktop = desktop
        self.books = []
        self.book = None
        self.selection = None
        self.active = {}  # (book id, sheet index) -> (row, column) of the active cell
        self.clipboard = None
        self.settings = {}
        self.macro_book = ""

    def add(self, doc):
        book = Workbook(self, doc)
        self.books.append(book)
        self.activate(book)
        book.sheet(0).m_select()
        return book

    def activate(self, book):
        self.book = book

    def add_text(self, book):
        self.books.append(book)
        self.activate(book)
        return book

    def close(self, book):
        if book in self.books:
            self.books.remove(book)
        if self.clipboard is not None and self.clipboard.ws.book is book:
            self.clipboard = None
        if self.selection is not None and self.selection.ws.book is book:
            self.selection = None
        try:
            book.doc.close(True)
        except Exception:
            book.doc.dispose()
        if self.book is book:
            self.book = self.books[-1] if self.books else None

    def require_book(self):
        if self.book is None:
            raise Failed("no workbook open")
        return self.book

    def sheet(self):
        book = self.require_book()
        return book.sheet(book.active)

    def select(self, rng):
        self.selection = rng
        self.active[(id(rng.ws.book), rng.ws.index)] = (rng.r1, rng.c1)

    def active_cell(self, ws):
        return self.active.get((id(ws.book), ws.index), (0, 0))

    def rows_inserted(self, ws, at, count):
        clip = self.clipboard
        if clip is not None and clip.ws.book is ws.book and clip.ws.index == ws.index and clip.r1 >= at:
            clip.r1 += count
            clip.r2 += count

    def paste(self):
        clip, target = self.clipboard, self.selection
        if clip is None or target is None:
            raise Failed("nothing to paste")
        if clip.ws.book is not target.ws.book:
            raise Failed("paste between workbooks")
        dest = CellAddress()
        dest.Sheet, dest.Column, dest.Row = target.ws.index, target.c1, target.r1
        source = clip.address()
        if clip.whole_rows:
            last = clip.ws.used()[3]
            source.StartColumn, source.EndColumn = 0, max(last, 0)
            dest.Column = 0
        target.ws.sheet.copyRange(dest, source)

    # members
    def m_workbooks(self, which=None):
        return Workbooks(self) if which is None else Workbooks(self).item(which)

    def m_activeworkbook(self):
        return self.require_book()

    def m_activesheet(self):
        return self.sheet()

    def m_sheets(self, which=None):
        return self.require_book().m_sheets(which)

    m_worksheets = m_sheets

    def m_selection(self):
        if self.selection is None:
            raise Failed("nothing selected")
        return self.selection

    def m_activecell(self):
        ws = self.sheet()
        r, c = self.active_cell(ws)
        return Range(ws, r, c, r, c)

    def m_cells(self, row=None, column=None):
        return self.sheet().m_cells(row, column)

    def m_range(self, ref, *rest):
        return self.sheet().m_range(ref)

    def m_rows(self, which=None):
        return self.sheet().m_rows(which)

    def m_columns(self, which=None):
        return self.sheet().m_columns(which)

    def m_run(self, name, *args):
        parts = str(name).split("!")
        routine = parts[-1].strip().upper()
        if routine not in MACROS:
            raise Failed("no macro " + str(name))
        self.macro_book = parts[0].strip() if len(parts) > 1 else ""  # the workbook it was run from
        return MACROS[routine](self, *args)

    def m_quit(self):
        for book in list(self.books):
            self.close(book)
        return True

    # settings a spreadsheet program has and this one keeps only as values
    def _setting(self, name, default):
        return self.settings.get(name, default)

    def m_screenupdating(self):
        return self._setting("ScreenUpdating", True)

    def s_screenupdating(self, value):
        self.settings["ScreenUpdating"] = value

    def m_displayalerts(self):
        return self._setting("DisplayAlerts", True)

    def s_displayalerts(self, value):
        self.settings["DisplayAlerts"] = value

    def m_version(self):
        return "LibreOffice Calc"


def walk(app, path):
    segments = parse_path(path)
    if not segments:
        raise Failed("empty request")
    obj = app
    for name, args in segments[:-1]:
        obj = obj.member(name, args)
        if not isinstance(obj, Obj):
            raise Failed("%s is a value" % name)
    return obj, segments[-1]


def answer(app, request):
    kind = request.get("k")
    if kind == "get" or kind == "call":
        obj, (name, args) = walk(app, request.get("p", ""))
        value = obj.member(name, args)
        if value is None:
            raise Failed("nothing found")
        return "" if kind == "call" and isinstance(value, Obj) else as_text(value)
    if kind == "set":
        obj, (name, args) = walk(app, request.get("p", ""))
        obj.assign(name, args, request.get("v", ""))
        return None
    if kind == "batch":
        failed = 0
        for r in request.get("r", []):
            try:
                answer(app, r)
            except Exception:
                failed += 1
        return str(failed)
    raise Failed("unknown request")
