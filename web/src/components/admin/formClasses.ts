// Shared look of the console's form controls, kept in one place so every
// field, label and hint of the book form matches in both themes.
export const FIELD_CLASS =
  'w-full rounded-xl border border-slate-300 bg-white px-3 py-2 text-sm text-slate-900 placeholder:text-slate-400 focus:border-brand-500 focus:ring-2 focus:ring-brand-500/30 focus:outline-none disabled:opacity-60 dark:border-slate-600 dark:bg-slate-800 dark:text-slate-100'
export const LABEL_CLASS = 'mb-1 block text-sm font-medium text-slate-700 dark:text-slate-200'
export const HINT_CLASS = 'mt-1 text-xs text-slate-500 dark:text-slate-400'
/** A number field: the digits stay left to right but sit on the start side in Persian, like the label above. */
export const NUMBER_FIELD_CLASS = `${FIELD_CLASS} rtl:text-right`
