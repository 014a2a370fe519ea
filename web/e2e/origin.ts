// The end-to-end service listens on its own port so that it never meets a
// service started by `make run`; the interface under test is built for it.
export const E2E_PORT = Number(process.env.E2E_PORT || 18787)
export const E2E_ORIGIN = `http://127.0.0.1:${E2E_PORT}`

/** The service makes this number an administrator when it signs in. */
export const E2E_ADMIN_PHONE = '09120000000'
