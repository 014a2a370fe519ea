// The reader's mark builders live with the other record builders.
export { noteRecord, rectangleRecord, strokeRecord } from './records'
