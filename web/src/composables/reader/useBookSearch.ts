// Finding words inside the open book, and the book's own chapters. The search
// asks the service 300 ms after the typing stops and applies only the newest
// answer; while the book's text is still being read it asks again a little
// later. Choosing a hit goes to its page, where the page's match boxes show.
//   const search = useBookSearch(bookId, { currentPage, goToPage })
import {
  computed,
  inject,
  onScopeDispose,
  provide,
  ref,
  shallowRef,
  watch,
  type InjectionKey,
  type Ref,
} from 'vue'
import { getOutline, searchBook } from '@/api/bookText'
import type { BookOutline, BookSearchAnswer, SearchHit, TextBox } from '@/api/types'
import { currentChapterIndex, searchQuery, stepHit } from '@/domain/reader/bookSearch'

/** How long typing must rest before the service is asked. */
export const SEARCH_DELAY_MS = 300
/** How long to wait before asking again while the book's text is still being read. */
export const PENDING_RETRY_MS = 3000
/** Most pages asked for at once. */
export const HIT_LIMIT = 100

export interface BookSearchApi {
  searchBook(bookId: string, q: string, limit?: number): Promise<BookSearchAnswer>
}

export interface SearchNavigation {
  currentPage: Ref<number>
  goToPage(page: number): unknown
}

export type SearchStatus = 'idle' | 'searching' | 'pending' | 'failed' | 'empty' | 'found'

export function useBookSearch(
  bookId: string,
  navigation: SearchNavigation,
  api: BookSearchApi = { searchBook },
) {
  const isOpen = ref(false)
  /** Bumped by every request to put the focus in the search field. */
  const focusRequests = ref(0)
  const text = ref('')
  const answer = shallowRef<BookSearchAnswer | null>(null)
  const searching = ref(false)
  const failed = ref(false)
  const activeIndex = ref<number | null>(null)
  /** The query of the answer shown (or being fetched). */
  let askedQuery: string | null = null
  let generation = 0
  let timer: ReturnType<typeof setTimeout> | undefined

  function stopTimer() {
    clearTimeout(timer)
    timer = undefined
  }

  function clearResults() {
    generation++
    stopTimer()
    askedQuery = null
    answer.value = null
    searching.value = false
    failed.value = false
    activeIndex.value = null
  }

  /** Ask for `query`; with `thenStep`, go on to the first (or last) hit of the answer. */
  async function run(query: string, thenStep?: 1 | -1) {
    stopTimer()
    const mine = ++generation
    askedQuery = query
    searching.value = true
    try {
      const found = await api.searchBook(bookId, query, HIT_LIMIT)
      if (mine !== generation) return
      const sameQuery = answer.value?.query === found.query
      answer.value = found
      failed.value = false
      if (!sameQuery) activeIndex.value = null
      if (found.pending) timer = setTimeout(() => void run(query), PENDING_RETRY_MS)
      if (thenStep) step(thenStep)
    } catch {
      if (mine !== generation) return
      answer.value = null
      failed.value = true
    } finally {
      if (mine === generation) searching.value = false
    }
  }

  watch(text, (typed) => {
    const query = searchQuery(typed)
    if (query === askedQuery && (answer.value || searching.value)) return
    clearResults()
    if (!query) return
    searching.value = true
    timer = setTimeout(() => void run(query), SEARCH_DELAY_MS)
  })

  const hits = computed<SearchHit[]>(() => answer.value?.hits ?? [])

  const status = computed<SearchStatus>(() => {
    if (failed.value) return 'failed'
    if (answer.value?.pending && !hits.value.length) return 'pending'
    if (answer.value) return hits.value.length ? 'found' : 'empty'
    return searching.value ? 'searching' : 'idle'
  })

  /** The match boxes of `page` while the search is open (none when no hit lies there). */
  function boxesOf(page: number): TextBox[] {
    if (!isOpen.value) return []
    return hits.value.find((hit) => hit.page_number === page)?.boxes ?? []
  }

  /** The match boxes of the current page. */
  const pageBoxes = computed(() => boxesOf(navigation.currentPage.value))

  function choose(index: number) {
    const hit = hits.value[index]
    if (!hit) return
    activeIndex.value = index
    if (hit.page_number !== navigation.currentPage.value) navigation.goToPage(hit.page_number)
  }

  /**
   * Enter and the arrow buttons: a query typed but not yet asked is asked
   * now; otherwise step to the next (+1) or previous (-1) hit, wrapping.
   */
  function step(by: 1 | -1) {
    const query = searchQuery(text.value)
    if (query && query !== askedQuery) {
      void run(query, by)
      return
    }
    const index = stepHit(activeIndex.value, hits.value.length, by)
    if (index !== null) choose(index)
  }

  function open() {
    isOpen.value = true
    focusRequests.value++
  }

  /** Close and forget the search; answers whether it was open. */
  function close(): boolean {
    const wasOpen = isOpen.value
    isOpen.value = false
    text.value = ''
    clearResults()
    return wasOpen
  }

  onScopeDispose(clearResults)

  return {
    isOpen,
    focusRequests,
    text,
    answer,
    hits,
    status,
    activeIndex,
    boxesOf,
    pageBoxes,
    choose,
    step,
    open,
    close,
  }
}

export type BookSearch = ReturnType<typeof useBookSearch>

export interface OutlineApi {
  getOutline(bookId: string): Promise<BookOutline>
}

/** How often to ask again for chapters while the book's text is being read. */
const OUTLINE_RETRIES = 5

/** The book's chapters, loaded once the reader has opened (empty when it has none or they fail). */
export function useBookOutline(bookId: string, currentPage: Ref<number>, api: OutlineApi = { getOutline }) {
  const chapters = shallowRef<BookOutline['chapters']>([])
  let timer: ReturnType<typeof setTimeout> | undefined
  let stopped = false

  async function load(retriesLeft = OUTLINE_RETRIES) {
    try {
      const outline = await api.getOutline(bookId)
      if (stopped) return
      chapters.value = outline.chapters
      if (outline.pending && retriesLeft > 0)
        timer = setTimeout(() => void load(retriesLeft - 1), PENDING_RETRY_MS)
    } catch {
      // No chapters to list: the tab stays hidden.
    }
  }

  const currentIndex = computed(() => currentChapterIndex(chapters.value, currentPage.value))

  onScopeDispose(() => {
    stopped = true
    clearTimeout(timer)
  })

  return { chapters, currentIndex, load }
}

export type BookOutlineState = ReturnType<typeof useBookOutline>

const searchKey: InjectionKey<BookSearch> = Symbol('book-search')
const outlineKey: InjectionKey<BookOutlineState> = Symbol('book-outline')

export function provideBookText(search: BookSearch, outline: BookOutlineState) {
  provide(searchKey, search)
  provide(outlineKey, outline)
  return { search, outline }
}

export function useBookSearchContext(): BookSearch {
  const search = inject(searchKey)
  if (!search) throw new Error('useBookSearchContext() outside the reader screen')
  return search
}

export function useBookOutlineContext(): BookOutlineState {
  const outline = inject(outlineKey)
  if (!outline) throw new Error('useBookOutlineContext() outside the reader screen')
  return outline
}
