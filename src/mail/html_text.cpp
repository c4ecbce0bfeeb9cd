// SPDX-License-Identifier: GPL-3.0-or-later
#include "mail/html_text.h"

#include <libxml/HTMLparser.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <array>
#include <memory>
#include <mutex>
#include <string>

namespace {

// Deeper nesting than this is read as text without its structure: a hostile message cannot
// exhaust the stack.
constexpr int MAX_DEPTH = 256;

// The comparison is exact, so it relies on the HTML parser handing over tag names in lower case.
bool IsOneOf(std::string_view name, std::initializer_list<std::string_view> names) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Elements whose content is no text of the message.
bool IsHidden(std::string_view name) {
    return IsOneOf(name, {"head", "script", "style", "title", "noscript", "template", "object"});
}

// Blocks set apart by an empty line; other blocks by a line break.
bool IsParagraph(std::string_view name) {
    return IsOneOf(name, {"p", "h1", "h2", "h3", "h4", "h5", "h6", "blockquote", "pre", "table",
                          "ul", "ol", "dl", "hr", "address", "figure"});
}

bool IsBlock(std::string_view name) {
    return IsOneOf(name, {"div",     "tr",       "li",    "dt",    "dd",    "section", "article",
                          "header",  "footer",   "nav",   "aside", "main",  "form",    "center",
                          "caption", "fieldset", "tbody", "thead", "tfoot", "body",    "html"});
}

// The text as it is built: white space collapsed as a browser does, line breaks kept apart
// from it.
class CTextWriter {
public:
    // Outside preformatted text, white space only raises m_bSpace, and the blank is written by Put
    // when a visible character follows. The flag outlasts the call, so a run spread over two text
    // nodes, "a " and " b", still gives "a b".
    void Text(std::string_view text, bool bPreformatted) {
        for (const char c : text) {
            if (bPreformatted) {
                if (c == '\n') {
                    Break();
                } else if (c != '\r') {
                    Put(c);
                }
            } else if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f') {
                m_bSpace = true;
            } else {
                Put(c);
            }
        }
    }

    // A line break; `nEmpty` empty lines at least before what follows (when anything does).
    void Break(int nEmpty = 0) {
        m_bSpace = false;
        if (m_text.empty()) {
            return;
        }
        // The larger request wins instead of the sum, so nested or neighbouring blocks do not pile
        // up empty lines: a paragraph's end (2) followed by a div's start (1) stays at 2.
        m_nBreaks = std::max(m_nBreaks, nEmpty + 1);
    }

    // Separates two table cells on one line.
    void Gap() {
        // A pending line break already separates the cell from what came before, so the first cell
        // of a row gets no leading blank.
        if (!m_text.empty() && m_nBreaks == 0) {
            m_bSpace = true;
        }
    }

    // Writes the piece as it is, so the blank in the list marker "- " is kept, where Text would
    // only hold it back.
    void Put(std::string_view piece) {
        for (const char c : piece) {
            Put(c);
        }
    }

    // Breaks or a collapsed space still pending are left out, so the closing tags at the end of a
    // message add no empty lines.
    std::string Take() { return std::move(m_text); }

private:
    void Put(char c) {
        // Pending separators are written only here, just before a character. Breaks win over a
        // space, so "a<br> b" becomes "a\nb"; a count of 2 ends the line and leaves one empty
        // line.
        if (m_nBreaks > 0) {
            m_text.append(static_cast<std::size_t>(m_nBreaks), '\n');
            m_nBreaks = 0;
        } else if (m_bSpace && !m_text.empty()) {
            m_text += ' ';
        }
        m_bSpace = false;
        m_text += c;
    }

    std::string m_text;
    bool m_bSpace = false;
    int m_nBreaks = 0;
};

// The view points into the node's own name and is valid only while the document lives.
std::string_view NameOf(const xmlNode* node) {
    return node->name == nullptr ? std::string_view{}
                                 : std::string_view(reinterpret_cast<const char*>(node->name));
}

std::string Attribute(const xmlNode* node, const char* name) {
    // xmlGetProp returns a copy that the caller owns, or null when the attribute is missing; hence
    // the xmlFree after copying it.
    xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
    if (value == nullptr) {
        return {};
    }
    std::string text(reinterpret_cast<const char*>(value));
    xmlFree(value);
    return text;
}

void Write(const xmlNode* node, CTextWriter& out, bool bPreformatted, int depth);

void WriteChildren(const xmlNode* node, CTextWriter& out, bool bPreformatted, int depth) {
    for (const xmlNode* child = node->children; child != nullptr; child = child->next) {
        Write(child, out, bPreformatted, depth + 1);
    }
}

void WriteElement(const xmlNode* node, CTextWriter& out, bool bPreformatted, int depth) {
    const std::string_view name = NameOf(node);
    if (IsHidden(name)) {
        return;
    }
    if (name == "br") {
        out.Break();
        return;
    }
    if (name == "img") {
        const std::string alt = Attribute(node, "alt");
        if (!alt.empty()) {
            // Collapsed even inside a <pre>, so an alternative text broken over several lines
            // stays on one.
            out.Text("[" + alt + "]", false);
        }
        return;
    }
    const bool bParagraph = IsParagraph(name);
    const bool bBlock = bParagraph || IsBlock(name);
    // Asked for before and after the content, so text beside a block does not run into it:
    // "a<p>b</p>c" gives a, b and c with an empty line between each.
    if (bBlock) {
        out.Break(bParagraph ? 1 : 0);
    }
    if (name == "td" || name == "th") {
        out.Gap();
    }
    // Must follow the Break above, so that the marker starts the new line.
    if (name == "li") {
        out.Put("- ");
    }
    // Once set, the preformatted state holds for everything nested inside the <pre>.
    WriteChildren(node, out, bPreformatted || name == "pre", depth);
    if (bBlock) {
        out.Break(bParagraph ? 1 : 0);
    }
}

void Write(const xmlNode* node, CTextWriter& out, bool bPreformatted, int depth) {
    if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE) {
        if (node->content != nullptr) {
            out.Text(reinterpret_cast<const char*>(node->content), bPreformatted);
        }
        return;
    }
    // Comments and the document type are skipped here. The depth limit also ends the recursion
    // through WriteElement and WriteChildren: an element at depth 257 is left out with all it
    // contains.
    if (node->type != XML_ELEMENT_NODE || depth > MAX_DEPTH) {
        return;
    }
    WriteElement(node, out, bPreformatted, depth);
}

struct SFreeDoc {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};

}  // namespace

std::string HtmlToText(std::string_view html) {
    if (html.empty()) {
        return {};
    }
    // The library's global state is set up once, before threads parse side by side.
    static std::once_flag once;
    std::call_once(once, [] { xmlInitParser(); });
    // The length parameter is an int, so the size is capped at 1 GiB before the cast and anything
    // beyond that is not read. Naming UTF-8 here overrides a charset declared in the HTML, and
    // NONET keeps the parser off the network.
    const std::unique_ptr<xmlDoc, SFreeDoc> doc(htmlReadMemory(
        html.data(), static_cast<int>(std::min<std::size_t>(html.size(), 1u << 30)), nullptr,
        "UTF-8",
        HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET));
    if (!doc) {
        return {};
    }
    CTextWriter out;
    // The document's top level can hold several siblings, such as the document type and comments
    // beside the root element.
    for (const xmlNode* node = doc->children; node != nullptr; node = node->next) {
        Write(node, out, false, 0);
    }
    return out.Take();
}
