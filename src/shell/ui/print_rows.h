// SPDX-License-Identifier: GPL-3.0-or-later
// Printing a row view: onto a given printer, through the print dialog, and in the print
// preview, from which the list can also be saved as a PDF file. Pages hold whole rows only,
// as many as the page is tall, and paper shows no highlight.
#pragma once

#include <QString>

class CRowView;
class QFontMetricsF;
class QPrinter;

// The object name of the preview's "Save as PDF" action.
inline constexpr const char* SAVE_PDF_ACTION_NAME = "save_as_pdf";

// The room the heading takes at the top of each page: two lines of `metrics` (the line and a
// gap), or none without a heading.
int PrintHeadingHeight(const QString& heading, const QFontMetricsF& metrics);

// Prints every row of `view` onto `printer` with the view's font, below the view's heading
// (in bold) on every page, rows per page from the rest of the printer's page height; only the
// pages of the printer's page range when one is set. Returns
// the number of pages printed: 0 when there is nothing to print, -1 when the printer could
// not be opened.
int PrintRowView(CRowView& view, QPrinter& printer);

// Prints `view` into the PDF file `path` with the page layout and resolution of
// `layoutFrom`. Returns what
// PrintRowView returns.
int PrintRowViewToPdf(CRowView& view, const QString& path, const QPrinter& layoutFrom);

// Runs the print dialog for `printer` over the view's window; when the user confirms, prints.
// Returns what PrintRowView returns, 0 after Cancel.
int RunPrintDialog(CRowView& view, QPrinter& printer);

// Runs the print preview of `view` on `printer` (modal, over the view's window). Its tool bar
// offers "Save as PDF", which asks for a file name and writes the list there.
void RunPrintPreview(CRowView& view, QPrinter& printer);
