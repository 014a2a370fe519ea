// The book-group and tag screens are one design: this table holds what
// differs between them, their texts and their calls.
import * as adminApi from '@/api/admin'
import type { CategoryRecord, Id } from '@/api/types'

export interface TaxonomyBody {
  name: string
  sort_order: number
}

export interface Taxonomy {
  /** Test id prefix of the screen's parts. */
  id: 'categories' | 'tags'
  texts: {
    hint: string
    create: string
    edit: string
    name: string
    empty: string
    deleteMessage: string
    failedToLoad: string
    failedToSave: string
    failedToDelete: string
  }
  list(): Promise<CategoryRecord[]>
  create(body: TaxonomyBody): Promise<unknown>
  update(id: Id, body: TaxonomyBody): Promise<unknown>
  remove(id: Id): Promise<unknown>
}

export const CATEGORIES: Taxonomy = {
  id: 'categories',
  texts: {
    hint: 'admin.categoriesHint',
    create: 'admin.newCategory',
    edit: 'admin.editCategory',
    name: 'admin.categoryName',
    empty: 'admin.noCategories',
    deleteMessage: 'admin.deleteCategoryMessage',
    failedToLoad: 'admin.failedToLoadCategories',
    failedToSave: 'admin.failedToSaveCategory',
    failedToDelete: 'admin.failedToDeleteCategory',
  },
  list: adminApi.listCategories,
  create: adminApi.createCategory,
  update: adminApi.updateCategory,
  remove: adminApi.deleteCategory,
}

export const TAGS: Taxonomy = {
  id: 'tags',
  texts: {
    hint: 'admin.tagsHint',
    create: 'admin.newTag',
    edit: 'admin.editTag',
    name: 'admin.tagName',
    empty: 'admin.noTags',
    deleteMessage: 'admin.deleteTagMessage',
    failedToLoad: 'admin.failedToLoadTags',
    failedToSave: 'admin.failedToSaveTag',
    failedToDelete: 'admin.failedToDeleteTag',
  },
  list: adminApi.listTags,
  create: adminApi.createTag,
  update: adminApi.updateTag,
  remove: adminApi.deleteTag,
}

/** The sort order field as sent: its number, 0 when empty or not a number. */
export function sortOrderOf(value: unknown): number {
  const n = typeof value === 'string' ? Number(value.trim() || 0) : Number(value ?? 0)
  return Number.isFinite(n) ? Math.trunc(n) : 0
}
