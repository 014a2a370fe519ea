// The catalog as the store screen last loaded it and the signed-in user's
// library. The store, book, package, basket, library and reader screens share it.
//   const books = useBooksStore(); await books.fetchLibrary(); books.ownsBook(id)
import { defineStore } from 'pinia'
import * as booksApi from '@/api/books'
import { errorMessage } from '@/api/client'
import type { BookRecord, Id } from '@/api/types'
import { t } from '@/plugins/i18n'

// Each list keeps only the answer of its newest request, so a slow answer to an
// older search never replaces the list of a newer one.
let catalogLoad = 0
let libraryRequest = 0

export const useBooksStore = defineStore('books', {
  state: () => ({
    catalog: [] as BookRecord[],
    myLibrary: [] as BookRecord[],
    total: 0,
    loading: false,
    error: null as string | null,
  }),

  getters: {
    /** Whether the book is in the user's library (ids compared as text: route ids are text). */
    ownsBook:
      (state) =>
      (id: Id | null | undefined): boolean =>
        id !== null && id !== undefined && state.myLibrary.some((book) => String(book.id) === String(id)),
  },

  actions: {
    /**
     * Load one page of the catalogue; on failure the previous list stays and
     * `error` says why. Resolves false when this load failed.
     */
    async fetchCatalog(
      page = 1,
      limit = 20,
      search?: string | null,
      categoryId?: Id | null,
    ): Promise<boolean> {
      const request = ++catalogLoad
      this.loading = true
      try {
        const answer = await booksApi.listBooks(page, limit, search, categoryId)
        if (request !== catalogLoad) return true
        this.catalog = Array.isArray(answer?.books) ? answer.books : []
        this.total = typeof answer?.total === 'number' ? answer.total : this.catalog.length
        this.error = null
        return true
      } catch (failure) {
        if (request === catalogLoad) this.error = errorMessage(failure, t('errors.failedToLoadBooks'))
        return false
      } finally {
        if (request === catalogLoad) this.loading = false
      }
    },

    /** Load the signed-in user's library; on failure the previous list stays and `error` says why. */
    async fetchLibrary(search?: string | null): Promise<void> {
      const request = ++libraryRequest
      this.loading = true
      try {
        const answer = await booksApi.getMyLibrary(search)
        if (request !== libraryRequest) return
        this.myLibrary = Array.isArray(answer?.books) ? answer.books : []
        this.error = null
      } catch (failure) {
        if (request === libraryRequest) this.error = errorMessage(failure, t('errors.failedToLoadLibrary'))
      } finally {
        if (request === libraryRequest) this.loading = false
      }
    },

    /** Buy one book from the wallet and reload the library; false (with `error`) when it fails. */
    async purchase(bookId: Id): Promise<boolean> {
      try {
        await booksApi.purchaseBook(bookId)
      } catch (failure) {
        this.error = errorMessage(failure, t('errors.purchaseFailed'))
        return false
      }
      await this.fetchLibrary()
      return true
    },
  },
})
