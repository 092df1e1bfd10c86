#!/usr/bin/python3
"""Prints the first sheet of an .xlsx workbook as JSON for the writer's tests.

    readxlsx.py FILE

Output: {"sheets": [names], "cells": [{"row", "column", "value", "type",
"format", "bold"}], "widths": {"<column number>": width}, "print": {...}}.
"cells" lists every cell stored in the file, also cells that carry only a
format; "widths" lists the columns with a width of their own.  "print" is the
sheet's page setup as a spreadsheet program prints it: "orientation"
("portrait", "landscape" or null), "paperSize", "fitToPage" (the fit option
is on), "fitToWidth" and "fitToHeight" (pages; 0 for as many as it takes),
"titleRows" (the rows repeated on every page, "1:2", or null) and "footer"
(the centre, left and right footer texts as stored, with their codes),
"scale" (per cent, or null) and "rowBreaks" (the rows after which a printed
page ends by a manual break).
"""

import json
import sys

import openpyxl


def cell_type(cell):
    return {"n": "number", "s": "string"}.get(cell.data_type, cell.data_type)


def as_int(value):
    return None if value is None else int(value)


def print_setup(sheet):
    setup = sheet.page_setup
    properties = sheet.sheet_properties.pageSetUpPr
    footer = sheet.oddFooter
    title_rows = sheet.print_title_rows
    if title_rows:
        # openpyxl gives "$1:$2" or "1:2".
        title_rows = title_rows.replace("$", "")
    return {
        "orientation": setup.orientation,
        "paperSize": as_int(setup.paperSize),
        "fitToPage": bool(properties is not None and properties.fitToPage),
        # Absent means 1 in the file format.
        "fitToWidth": 1 if setup.fitToWidth is None else int(setup.fitToWidth),
        "fitToHeight": 1 if setup.fitToHeight is None else int(setup.fitToHeight),
        "titleRows": title_rows or None,
        "scale": as_int(setup.scale),
        "rowBreaks": [brk.id for brk in sheet.row_breaks.brk],
        "footer": {
            "left": footer.left.text,
            "center": footer.center.text,
            "right": footer.right.text,
        },
    }


def main():
    book = openpyxl.load_workbook(sys.argv[1])
    sheet = book.worksheets[0]
    cells = []
    # The stored cells only: iter_rows() would walk the whole used range,
    # which for a cell in the last row and column is the entire sheet.
    for (row, column), cell in sorted(sheet._cells.items()):
        if cell.value is None and not cell.has_style:
            continue
        cells.append({
            "row": row,
            "column": column,
            "value": cell.value,
            "type": cell_type(cell),
            "format": cell.number_format,
            "bold": bool(cell.font.b),
        })
    widths = {}
    for dimension in list(sheet.column_dimensions.values()):
        if dimension.customWidth and dimension.min:
            for column in range(dimension.min, dimension.max + 1):
                widths[str(column)] = dimension.width
    json.dump({"sheets": book.sheetnames, "cells": cells, "widths": widths,
               "print": print_setup(sheet)}, sys.stdout)


if __name__ == "__main__":
    main()
