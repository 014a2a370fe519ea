-- The words of each book's PDF, for finding them inside the book, and the
-- PDF's outline (its chapters). Filled in the background after an upload.

-- Where a book's text stands; a row for another file than the book's current
-- one means the text is still to be read.
CREATE TABLE book_text (
    book_id INTEGER PRIMARY KEY REFERENCES books(id) ON DELETE CASCADE,
    pdf_path TEXT NOT NULL,
    status TEXT NOT NULL CHECK (status IN ('pending', 'ready', 'failed'))
);

-- The words of a page in reading order with their boxes, as JSON
-- [[text, x, y, width, height], ...] in fractions of the page.
CREATE TABLE book_page_words (
    book_id INTEGER NOT NULL REFERENCES books(id) ON DELETE CASCADE,
    page_number INTEGER NOT NULL,
    words TEXT NOT NULL,
    PRIMARY KEY (book_id, page_number)
) WITHOUT ROWID;

-- A page's words normalised for searching (see util/search_text), one row per
-- page; rowid = book_id * 1048576 + page_number, so that one book's pages are
-- one range of rowids.
CREATE VIRTUAL TABLE book_page_text USING fts5(text, tokenize = 'unicode61 remove_diacritics 0');

CREATE TRIGGER book_page_text_leaves_with_book AFTER DELETE ON books BEGIN
    DELETE FROM book_page_text WHERE rowid BETWEEN old.id * 1048576 AND old.id * 1048576 + 1048575;
END;

CREATE TABLE book_outline (
    book_id INTEGER NOT NULL REFERENCES books(id) ON DELETE CASCADE,
    position INTEGER NOT NULL,
    title TEXT NOT NULL,
    page_number INTEGER NOT NULL,
    level INTEGER NOT NULL,
    PRIMARY KEY (book_id, position)
) WITHOUT ROWID;
