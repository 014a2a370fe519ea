-- Pages' words stored the way a search reads them, so that a query neither
-- parses a page's words nor normalises them again (see domain/book_text):
-- the search text in book_page_text now holds a line per word (the word's
-- tokens), and the words' boxes and texts are compact records.
--
-- Text stored before this layout is read again from the books' PDFs: `layout`
-- names the layout a book's text was stored in, and a ready book of another
-- layout counts as pending until the background reader has read it anew.
DROP TABLE book_page_words;

-- `words`: 12 bytes a word in reading order: x, y, width and height in
-- ten-thousandths of the page (16 bits each), then the end of the word's text
-- in `texts` (32 bits), all little-endian. `texts`: the words' texts, one after
-- another.
CREATE TABLE book_page_words (
    book_id INTEGER NOT NULL REFERENCES books(id) ON DELETE CASCADE,
    page_number INTEGER NOT NULL,
    words BLOB NOT NULL,
    texts BLOB NOT NULL,
    PRIMARY KEY (book_id, page_number)
) WITHOUT ROWID;

ALTER TABLE book_text ADD COLUMN layout INTEGER NOT NULL DEFAULT 1;
