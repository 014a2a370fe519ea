// The console's book list: the books of the last search with the service's
// total, their creation, changes and deletion, and the books that uploads send
// back. One busy flag and error text for the book screen, uploads included;
// only the newest search's answer is taken.
//   const books = useAdminBooksStore(); await books.fetchBooks('anatomy'); books.bookCount
import { defineStore } from 'pinia'
import * as adminApi from '@/api/admin'
import type { BookRecord, BookRequestBody, Id } from '@/api/types'
import { normaliseList } from '@/domain/admin/listAnswers'
import { loadList, newestOnly, runAction, serviceTextOr } from './adminAction'

const bookLoads = newestOnly()

export const useAdminBooksStore = defineStore('adminBooks', {
  state: () => ({
    books: [] as BookRecord[],
    totalBooks: 0,
    loading: false,
    error: null as string | null,
    /** Why the last list load failed, so the screen never takes a failure for an empty list. */
    listError: null as string | null,
  }),

  getters: {
    bookCount: (state) => state.totalBooks,
    hasError: (state) => Boolean(state.error),
  },

  actions: {
    async fetchBooks(search: string | null = null): Promise<void> {
      await loadList(
        this,
        bookLoads(),
        () => adminApi.listBooks(search || null),
        (answer) => {
          const { items, total } = normaliseList<(typeof this.books)[number]>(answer, 'books')
          this.books = items
          this.totalBooks = total
        },
        serviceTextOr('errors.failedToLoadBooks'),
        'fetchBooks',
      )
    },

    /** Reload the list after an upload without hiding that upload's failure (unless the reload fails too). */
    async refreshBooks(search: string | null = null): Promise<void> {
      const earlier = this.error
      await this.fetchBooks(search)
      if (!this.error) this.error = earlier
    },

    createBook(body: BookRequestBody): Promise<BookRecord | null> {
      return runAction(
        this,
        async () => {
          const book = await adminApi.createBook(body)
          this.prependBook(book)
          return book
        },
        serviceTextOr('errors.failedToCreateBook'),
        null,
      )
    },

    updateBook(id: Id, body: Partial<BookRequestBody>): Promise<BookRecord | null> {
      return runAction(
        this,
        async () => {
          const book = await adminApi.updateBook(id, body)
          this.overlayBook(id, book)
          return book
        },
        serviceTextOr('errors.failedToUpdateBook'),
        null,
      )
    },

    deleteBook(id: Id): Promise<boolean> {
      return runAction(
        this,
        async () => {
          await adminApi.deleteBook(id)
          this.books = this.books.filter((book) => String(book.id) !== String(id))
          this.totalBooks = Math.max(0, this.totalBooks - 1)
          return true
        },
        serviceTextOr('errors.failedToDeleteBook'),
        false,
      )
    },

    /** Overlay the listed book of id `id` with `changes`; false when no listed book has that id. */
    overlayBook(id: Id, changes: Partial<BookRecord>): boolean {
      const index = this.books.findIndex((book) => String(book.id) === String(id))
      if (index < 0) return false
      this.books[index] = { ...this.books[index], ...changes }
      return true
    },

    /** Put a book first in the list and count it. */
    prependBook(book: BookRecord): void {
      this.books.unshift(book)
      this.totalBooks += 1
    },
  },
})
