# Quillmere: `make run` starts the service and the desktop window; `make test`
# builds everything and runs every test layer. Both install what is missing first.

SITE_ORIGIN ?= http://127.0.0.1:8787
E2E_PORT ?= 18787
BUILD_DIR ?= build
RESULTS := $(abspath $(BUILD_DIR))/test-results
CMAKE_FLAGS ?=
ifeq ($(CI),true)
CMAKE_FLAGS += -DQUILLMERE_WERROR=ON
endif

WEB_SOURCES := $(shell find web/src web/public web/scripts releases -type f 2>/dev/null) \
	web/index.html web/vite.config.ts web/package.json web/package-lock.json web/tsconfig.json

.PHONY: all setup art configure build web run test test-host test-service test-web test-e2e bench lint package clean
all: build

setup:
	@scripts/setup

# Logos, icons and landing images, drawn from art/ into web/public before the interface is built.
ART_STAMP := web/public/.art-stamp
$(ART_STAMP): $(shell find art -type f) scripts/build-art
	scripts/build-art web/public
	@touch $@

art: $(ART_STAMP)

# The interface for the desktop host and `make run`, built for SITE_ORIGIN.
web/dist/index.html: $(WEB_SOURCES) $(ART_STAMP) web/node_modules/.setup-stamp
	cd web && npm run --silent typecheck
	cd web && SITE_ORIGIN=$(SITE_ORIGIN) QUILLMERE_OUT_DIR=dist npm run --silent build

# The same interface built for the end-to-end service's own origin.
web/dist-e2e/index.html: $(WEB_SOURCES) $(ART_STAMP) web/node_modules/.setup-stamp
	cd web && SITE_ORIGIN=http://127.0.0.1:$(E2E_PORT) QUILLMERE_OUT_DIR=dist-e2e npm run --silent build

web/node_modules/.setup-stamp:
	@scripts/setup

web: setup web/dist/index.html

configure: web
	cmake -S . -B $(BUILD_DIR) -DSITE_ORIGIN=$(SITE_ORIGIN) $(CMAKE_FLAGS) >/dev/null

build: configure
	cmake --build $(BUILD_DIR) -j$$(nproc)

# Only the two programs it starts: the tests and benchmarks are left for `make test`.
run: configure
	cmake --build $(BUILD_DIR) -j$$(nproc) --target quillmere quillmere-service
	@scripts/run $(BUILD_DIR)

# The Debian package of the desktop host, in $(BUILD_DIR)/quillmere-linux-amd64.deb.
package: build
	cmake --build $(BUILD_DIR) --target package

# Every layer runs even when an earlier one fails; the summary decides the exit status.
test: lint build web/dist-e2e/index.html
	@rm -rf $(RESULTS) && mkdir -p $(RESULTS)
	-@$(MAKE) --no-print-directory test-ctest
	-@$(MAKE) --no-print-directory test-web
	-@$(MAKE) --no-print-directory test-e2e
	@node scripts/test-summary.mjs $(RESULTS)/ctest.xml:C++ $(RESULTS)/vitest.xml:interface $(RESULTS)/e2e.xml:end-to-end

test-ctest:
	cd $(BUILD_DIR) && ctest -j2 --output-on-failure --timeout 300 --output-junit $(RESULTS)/ctest.xml

test-host:
	cd $(BUILD_DIR) && ctest --output-on-failure -R '^host\.'

test-service:
	cd $(BUILD_DIR) && ctest --output-on-failure -R '^service\.'

# The API contract test runs the modules against this build's stand-in service.
test-web:
	cd web && QUILLMERE_TEST_RESULTS=$(RESULTS) \
		QUILLMERE_SERVICE=$(abspath $(BUILD_DIR))/service/quillmere-service npx vitest run

test-e2e:
	cd web && QUILLMERE_TEST_RESULTS=$(RESULTS) E2E_PORT=$(E2E_PORT) \
		QUILLMERE_SERVICE=$(abspath $(BUILD_DIR))/service/quillmere-service npx playwright test

bench: build
	@scripts/bench $(BUILD_DIR)

# Layer rules and code checks, the formatting and the types of the interface.
lint: setup
	cd web && npx eslint . && npx prettier --check . && npx vue-tsc --noEmit

clean:
	rm -rf $(BUILD_DIR) web/dist web/dist-e2e $(ART_STAMP)
