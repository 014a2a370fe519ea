// The state of the console's people screen: one page of 200 people for the
// search (300 ms after the last keystroke) with the service's total, and
// removal behind a confirmation. A failed load empties the list.
//   const people = usePeopleScreen(); onMounted(people.load); people.search.value = 'Sara'
import { watchDebounced } from '@vueuse/core'
import { computed, ref } from 'vue'
import { deletePerson, listPeople } from '@/api/admin'
import type { AdminPersonRecord } from '@/api/types'
import { useAdminList } from './useAdminList'

/** One page of people per search; there is no paging beyond it. */
export const PEOPLE_PAGE = 200

export function usePeopleScreen() {
  const search = ref('')
  const list = useAdminList(() => listPeople(search.value.trim() || null, PEOPLE_PAGE, 0), {
    initial: { people: [] as AdminPersonRecord[], total: 0 },
    loadFailed: 'admin.failedToLoadPeople',
    keepOnError: false,
    remove: {
      run: (person: AdminPersonRecord) => deletePerson(person.id),
      failed: 'admin.failedToDeletePerson',
    },
  })
  watchDebounced(search, () => list.load(), { debounce: 300 })

  return {
    ...list,
    search,
    people: computed(() => list.data.value.people),
    total: computed(() => list.data.value.total),
  }
}
