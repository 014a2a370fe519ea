-- Accounts, catalogue, money and reading data of the stand-in service.
CREATE TABLE users (
    id INTEGER PRIMARY KEY,
    phone TEXT UNIQUE,
    email TEXT UNIQUE,
    name TEXT,
    role TEXT NOT NULL DEFAULT 'customer' CHECK (role IN ('admin', 'customer')),
    balance INTEGER NOT NULL DEFAULT 0 CHECK (balance >= 0),
    is_blocked INTEGER NOT NULL DEFAULT 0,
    password_hash TEXT,
    avatar_path TEXT,
    last_platform TEXT,
    last_opened_at INTEGER,
    last_seen_at INTEGER,
    created_at INTEGER NOT NULL
);

CREATE TABLE refresh_tokens (
    token_hash TEXT PRIMARY KEY,
    user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    expires_at INTEGER NOT NULL,
    revoked INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX refresh_tokens_user ON refresh_tokens(user_id);

CREATE TABLE otp_codes (
    id INTEGER PRIMARY KEY,
    target TEXT NOT NULL,
    client_address TEXT NOT NULL,
    code_hash TEXT NOT NULL,
    created_at INTEGER NOT NULL,
    expires_at INTEGER NOT NULL,
    attempts INTEGER NOT NULL DEFAULT 0,
    consumed INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX otp_codes_target ON otp_codes(target, created_at);
CREATE INDEX otp_codes_address ON otp_codes(client_address, created_at);

CREATE TABLE categories (
    id INTEGER PRIMARY KEY,
    name TEXT NOT NULL,
    sort_order INTEGER NOT NULL DEFAULT 0
);

CREATE TABLE tags (
    id INTEGER PRIMARY KEY,
    name TEXT NOT NULL UNIQUE COLLATE NOCASE,
    sort_order INTEGER NOT NULL DEFAULT 0
);

CREATE TABLE people (
    id INTEGER PRIMARY KEY,
    name TEXT NOT NULL UNIQUE COLLATE NOCASE
);

CREATE TABLE books (
    id INTEGER PRIMARY KEY,
    title TEXT NOT NULL,
    description TEXT,
    price INTEGER NOT NULL DEFAULT 0 CHECK (price >= 0),
    page_count INTEGER NOT NULL DEFAULT 0,
    preview_pages INTEGER NOT NULL DEFAULT 0 CHECK (preview_pages >= 0),
    language TEXT,
    format TEXT,
    edition TEXT,
    publication_date TEXT,
    category_id INTEGER REFERENCES categories(id) ON DELETE SET NULL,
    published INTEGER NOT NULL DEFAULT 1,
    featured INTEGER NOT NULL DEFAULT 0,
    sale_mode TEXT NOT NULL DEFAULT 'individual',
    physical_url TEXT,
    rating REAL,
    pdf_path TEXT,
    cover_path TEXT,
    created_at INTEGER NOT NULL
);

CREATE TABLE book_tags (
    book_id INTEGER NOT NULL REFERENCES books(id) ON DELETE CASCADE,
    tag_id INTEGER NOT NULL REFERENCES tags(id) ON DELETE CASCADE,
    PRIMARY KEY (book_id, tag_id)
);

CREATE TABLE book_credits (
    book_id INTEGER NOT NULL REFERENCES books(id) ON DELETE CASCADE,
    role TEXT NOT NULL,
    person_id INTEGER NOT NULL REFERENCES people(id) ON DELETE CASCADE,
    position INTEGER NOT NULL,
    PRIMARY KEY (book_id, role, person_id)
);
CREATE INDEX book_credits_person ON book_credits(person_id);

CREATE TABLE packages (
    id INTEGER PRIMARY KEY,
    title TEXT NOT NULL,
    description TEXT,
    price INTEGER NOT NULL DEFAULT 0 CHECK (price >= 0),
    published INTEGER NOT NULL DEFAULT 0,
    featured INTEGER NOT NULL DEFAULT 0,
    category_id INTEGER REFERENCES categories(id) ON DELETE SET NULL,
    cover_path TEXT,
    created_at INTEGER NOT NULL
);

CREATE TABLE package_books (
    package_id INTEGER NOT NULL REFERENCES packages(id) ON DELETE CASCADE,
    book_id INTEGER NOT NULL REFERENCES books(id) ON DELETE CASCADE,
    position INTEGER NOT NULL,
    PRIMARY KEY (package_id, book_id)
);

-- Purchases keep their titles so that reports survive a deleted book or package.
CREATE TABLE package_purchases (
    id INTEGER PRIMARY KEY,
    user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    package_id INTEGER REFERENCES packages(id) ON DELETE SET NULL,
    title TEXT NOT NULL,
    amount INTEGER NOT NULL CHECK (amount >= 0),
    created_at INTEGER NOT NULL,
    UNIQUE (user_id, package_id)
);

CREATE TABLE purchases (
    id INTEGER PRIMARY KEY,
    user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    book_id INTEGER REFERENCES books(id) ON DELETE SET NULL,
    title TEXT NOT NULL,
    amount INTEGER NOT NULL CHECK (amount >= 0),
    package_purchase_id INTEGER REFERENCES package_purchases(id) ON DELETE SET NULL,
    created_at INTEGER NOT NULL,
    UNIQUE (user_id, book_id)
);

CREATE TABLE wallet_transactions (
    id INTEGER PRIMARY KEY,
    user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    type TEXT NOT NULL,
    description TEXT NOT NULL,
    amount INTEGER NOT NULL,
    status TEXT NOT NULL,
    created_at INTEGER NOT NULL
);
CREATE INDEX wallet_transactions_user ON wallet_transactions(user_id, id);

CREATE TABLE charges (
    authority TEXT PRIMARY KEY,
    user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    amount INTEGER NOT NULL,
    status TEXT NOT NULL DEFAULT 'pending',
    transaction_id INTEGER NOT NULL REFERENCES wallet_transactions(id),
    created_at INTEGER NOT NULL
);

CREATE TABLE highlights (
    id INTEGER PRIMARY KEY,
    user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    book_id INTEGER NOT NULL REFERENCES books(id) ON DELETE CASCADE,
    page_number INTEGER NOT NULL,
    text TEXT NOT NULL,
    color TEXT NOT NULL,
    x_percent INTEGER,
    y_percent INTEGER,
    w_percent INTEGER,
    h_percent INTEGER,
    created_at INTEGER NOT NULL
);
CREATE INDEX highlights_user_book ON highlights(user_id, book_id);

CREATE TABLE bookmarks (
    id INTEGER PRIMARY KEY,
    user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    book_id INTEGER NOT NULL REFERENCES books(id) ON DELETE CASCADE,
    page_number INTEGER NOT NULL,
    created_at INTEGER NOT NULL,
    UNIQUE (user_id, book_id, page_number)
);

CREATE TABLE reading_progress (
    user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    book_id INTEGER NOT NULL REFERENCES books(id) ON DELETE CASCADE,
    page_number INTEGER NOT NULL,
    updated_at INTEGER NOT NULL,
    PRIMARY KEY (user_id, book_id)
);
